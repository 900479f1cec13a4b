// Reads a text file line by line, as the program reads every file it uses:
// the CSV file and the downloaded log files.
#ifndef TORVALIN_TABLE_TEXT_FILE_READER_H_
#define TORVALIN_TABLE_TEXT_FILE_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_system.h"
#include "platform/text_encoding.h"  // decodes what ReadRawLineHolding gives

namespace torvalin {

// A text to look for in the lines of a file, prepared once for many
// searches. It must be ASCII, non-empty and free of CR and LF, and of
// Ctrl-Z where the reader takes it as the end of the file.
class LineNeedle {
 public:
  explicit LineNeedle(std::string_view text);

  std::string_view text() const { return text_; }

  // The position of the first occurrence in |bytes|, or npos.
  size_t FindIn(std::string_view bytes) const;

 private:
  std::string text_;
  size_t anchor_;  // the byte least likely in a text: the one memchr seeks
};

// What the byte 26 (Ctrl-Z) means in a file: the old end-of-file mark the
// meter's log files may carry, or a byte like any other (the CSV file, whose
// every byte a save must keep).
enum class CtrlZRule {
  kEndsTheFile,  // where a line would begin; inside one it ends the line
  kOrdinaryByte,
};

// How the files the user keeps and hands the program are read: the values
// file, a readings file to import, the tariffs, the temperatures, the
// events. Bounds far above any real use (a CSV file of a hundred years
// of days is some 7 MB), so that a wrong file given by mistake, a huge one
// or one that never ends, is refused instead of taking the memory.
struct UserFileRules {
  std::uint64_t max_file_bytes;
  std::size_t max_line_bytes;
  std::size_t max_lines;  // each costs memory, even an empty one
};
inline constexpr UserFileRules kUserFileRules{
    .max_file_bytes = 64 * 1024 * 1024,
    .max_line_bytes = 1024 * 1024,
    .max_lines = 1'000'000,
};

// Lines end at LF, CR LF or the end of the file; a CR not followed by LF is
// dropped; the byte 26 (Ctrl-Z) is taken by the reader's CtrlZRule. A file
// read by UserFileRules has a Ctrl-Z as an ordinary byte and is refused
// beyond the bounds; a file of those that holds CRs and no LF at all (what
// a spreadsheet saves as "CSV (Macintosh)") has its lines ended by its CRs. The
// bytes are decoded as UTF-8, a byte that is not part of valid UTF-8 being
// taken as its Windows-1252 character; a byte-order mark is not recognised and
// stays at the start of the first line. Memory grows with the longest line, not
// with the file.
class TextFileReader {
 public:
  explicit TextFileReader(CtrlZRule ctrl_z_rule = CtrlZRule::kEndsTheFile)
      : ctrl_z_rule_(ctrl_z_rule) {}
  // Opens |path|; throws EInOutError as Open does.
  explicit TextFileReader(const std::string& path,
                          CtrlZRule ctrl_z_rule = CtrlZRule::kEndsTheFile);
  // Opens |path| as Open(path, written) does.
  TextFileReader(const std::string& path, const WrittenContent* written,
                 CtrlZRule ctrl_z_rule = CtrlZRule::kEndsTheFile);
  // Opens |path|, a file the user keeps, read by |rules|. Throws as Open
  // does, and EInOutError "Unable to read <path>: the file is larger than
  // 64 MB" beyond the file's bound (here and as it is read).
  TextFileReader(const std::string& path, const UserFileRules& rules);

  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Opens |path| for reading, closing any file open before. Throws
  // EInOutError: "The specified file was not found", "Invalid file name -
  // <path>", "Too many open files", "File access denied", "Cannot open file
  // "<full path>". Not a regular file" (a named pipe, a device) or "I/O
  // error <n>" (a folder gives "I/O error 21").
  void Open(const std::string& path);

  // The same; where the file opened is the very version |written| tells
  // of, its bytes are taken from |written| (which must outlive the reading)
  // instead of being read back. Fails as Open does: only the open is the
  // file's own, and it is made all the same.
  void Open(const std::string& path, const WrittenContent* written);

  // Closes the file; the destructor does it as well.
  void Close();

  bool is_open() const { return file_.valid(); }

  // The next line, UTF-8 without its line end, into |line|. False at the
  // end of the file (|line| is then empty). Throws EInOutError "I/O error
  // <n>" when reading fails; under UserFileRules also "Unable to read
  // <path>: " and "the file is larger than 64 MB", "a line is longer than
  // 1 MB" or "the file has more than 1000000 lines".
  bool ReadLine(std::string& line);

  // The next line that holds |needle|, as ReadLine would give it but not
  // yet decoded (DecodeUtf8OrWindows1252 decodes it), into |raw_line|,
  // which stays valid until the reader is used again. The lines passed
  // over are neither copied nor decoded: the needle is sought in the raw
  // bytes of the block, which is what makes this much faster than
  // ReadLine for a rare needle. False at the end of the file. Throws as
  // ReadLine does.
  bool ReadRawLineHolding(const LineNeedle& needle, std::string_view& raw_line);

  // The same, telling also where in |raw_line| the needle's first
  // occurrence begins, which saves the caller from seeking it again.
  bool ReadRawLineHolding(const LineNeedle& needle, std::string_view& raw_line,
                          size_t& needle_pos);

 private:
  static constexpr size_t kBlockSize = 64 * 1024;

  // Refills the block; false at the end of the file.
  bool FillBlock();

  // Reads ahead from the start of the file until an LF or the end, into
  // |lookahead_|, and tells from the bytes read whether its CRs end its
  // lines.
  void LookForLineFeed();

  // "the file is larger than <n> MB".
  std::string FileTooLarge() const;

  // Closes the file and throws "Unable to read <path>: <what>".
  [[noreturn]] void FailBound(const std::string& what);

  // The next line's bytes without its line end and its CRs into
  // |raw_line_|, taken byte by byte; false at the end of the file.
  bool ReadRawLine();

  // Finds |plain_end_|: the end of the whole lines from |block_pos_| on
  // that hold neither a Ctrl-Z that ends something nor a CR that is not
  // followed by LF, so that their bytes are the line's bytes.
  void FindPlainLines();

  CtrlZRule ctrl_z_rule_;
  std::optional<UserFileRules> bounds_;  // set for a file the user keeps
  bool cr_ends_lines_ = false;           // a file of CRs and no LF
  std::uint64_t bytes_read_ = 0;
  std::size_t lines_read_ = 0;
  // The bytes read ahead by LookForLineFeed, served before the file's next.
  std::string lookahead_;
  bool serving_lookahead_ = false;
  FileDescriptor file_;
  std::string path_;
  std::unique_ptr<char[]> block_;
  // The bytes being read: |block_|, or the whole of a written content.
  const char* data_ = nullptr;
  std::string_view written_bytes_;  // served as one block, while
  bool serving_written_ = false;
  size_t block_pos_ = 0;
  size_t block_end_ = 0;
  size_t plain_end_ = 0;   // valid while |plain_known_|
  size_t ctrl_z_pos_ = 0;  // the next Ctrl-Z or the block's end, while known
  bool plain_known_ = false;
  bool ctrl_z_known_ = false;
  bool finished_ = false;  // end of file or a Ctrl-Z where a line began
  std::string raw_line_;   // the undecoded bytes of the line being read
};

// The bytes of the file at |path|, a file the user keeps, as they stand.
// Throws the EInOutError that TextFileReader would: the open's, a read's,
// or the one beyond the file's bound of |rules|.
std::string ReadWholeUserFile(const std::string& path,
                              const UserFileRules& rules);

// The message of an open or read of |path| that failed with |error|, as
// the platform layer reports it.
std::string FileErrorMessage(std::error_code error, const std::string& path);

}  // namespace torvalin

#endif  // TORVALIN_TABLE_TEXT_FILE_READER_H_
