// Reads a text file line by line, as the program reads every file it uses:
// the CSV file and the downloaded log files.
#ifndef TORVALIN_TABLE_TEXT_FILE_READER_H_
#define TORVALIN_TABLE_TEXT_FILE_READER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace torvalin {

// Lines end at LF, CR LF or the end of the file; a CR not followed by LF is
// dropped; the byte 26 (Ctrl-Z) ends the file where a line would begin and
// ends the line inside one. The bytes are decoded as UTF-8, a byte that is
// not part of valid UTF-8 being taken as its Windows-1252 character; a
// byte-order mark is not recognised and stays at the start of the first
// line. Memory grows with the longest line, not with the file.
class TextFileReader {
 public:
  TextFileReader() = default;
  // Opens |path|; throws EInOutError as Open does.
  explicit TextFileReader(const std::string& path);

  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Opens |path| for reading, closing any file open before. Throws
  // EInOutError: "The specified file was not found", "Invalid file name -
  // <path>", "Too many open files", "File access denied" or "I/O error <n>"
  // (a folder gives "I/O error 21").
  void Open(const std::string& path);

  // Closes the file; the destructor does it as well.
  void Close();

  bool is_open() const { return file_.valid(); }

  // The next line, UTF-8 without its line end, into |line|. False at the
  // end of the file (|line| is then empty). Throws EInOutError "I/O error
  // <n>" when reading fails.
  bool ReadLine(std::string& line);

 private:
  static constexpr size_t kBlockSize = 64 * 1024;

  // Refills the block; false at the end of the file.
  bool FillBlock();

  FileDescriptor file_;
  std::string path_;
  std::vector<char> block_;
  size_t block_pos_ = 0;
  size_t block_end_ = 0;
  bool finished_ = false;  // end of file or a Ctrl-Z where a line began
  std::string raw_line_;   // the undecoded bytes of the line being read
};

// |bytes| decoded as UTF-8, each byte outside a valid UTF-8 sequence taken
// as its Windows-1252 character; the result is valid UTF-8.
std::string DecodeUtf8OrWindows1252(std::string_view bytes);

// The message of an open or read that failed with |error_number| (errno).
std::string FileErrorMessage(int error_number, const std::string& path);

}  // namespace torvalin

#endif  // TORVALIN_TABLE_TEXT_FILE_READER_H_
