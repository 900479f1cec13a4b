#include "table/text_file_reader.h"

#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/errors.h"
#include "platform/text_encoding.h"

namespace torvalin {

namespace {

constexpr char kCtrlZ = 26;

// How common |c| is in the text of a log or CSV file, roughly: the blank
// and lower-case letters most, then the digits and the punctuation of
// numbers, dates and times, anything else least.
int Commonness(char c) {
  if (c == ' ' || (c >= 'a' && c <= 'z')) return 2;
  if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == ':' || c == ';' ||
      c == '-' || c == '/') {
    return 1;
  }
  return 0;
}

// Where the line that holds the byte at |pos| begins in |bytes|: after
// the last LF before |pos|, or at 0.
size_t LineStartBefore(std::string_view bytes, size_t pos) {
#ifdef __GLIBC__
  // A vectorised search backwards over the one line, where one exists.
  const void* lf = memrchr(bytes.data(), '\n', pos);
  return lf == nullptr ? 0
                       : static_cast<size_t>(static_cast<const char*>(lf) -
                                             bytes.data()) +
                             1;
#else
  const size_t lf = bytes.substr(0, pos).rfind('\n');
  return lf == std::string_view::npos ? 0 : lf + 1;
#endif
}

std::string FileTooLargeText(const UserFileRules& rules) {
  return "the file is larger than " +
         std::to_string(rules.max_file_bytes / (1024 * 1024)) + " MB";
}

[[noreturn]] void ThrowBeyondBound(const std::string& path,
                                   const std::string& what) {
  throw EInOutError("Unable to read " + path + ": " + what,
                    std::make_error_code(std::errc::file_too_large));
}

// The failure to open or read |path|: FileErrorMessage, and the path for
// the command line to name where that does not.
EInOutError FileError(std::error_code error, const std::string& path) {
  const FileErrorCause cause = FileErrorCauseOf(error);
  const bool names_path = cause == FileErrorCause::kInvalidPath ||
                          cause == FileErrorCause::kNotRegularFile;
  return EInOutError(FileErrorMessage(error, path), error,
                     names_path ? std::string() : path);
}

}  // namespace

std::string ReadWholeUserFile(const std::string& path,
                              const UserFileRules& rules) {
  std::error_code error;
  FileDescriptor file = OpenForReading(path, error);
  if (!file.valid()) throw FileError(error, path);
  std::optional<std::string> bytes =
      ReadToEnd(file.get(), rules.max_file_bytes, error);
  if (bytes) return std::move(*bytes);
  if (error == std::make_error_code(std::errc::file_too_large)) {
    ThrowBeyondBound(path, FileTooLargeText(rules));
  }
  throw FileError(error, path);
}

std::string FileErrorMessage(std::error_code error, const std::string& path) {
  switch (FileErrorCauseOf(error)) {
    case FileErrorCause::kFileNotFound:
      return "The specified file was not found";
    case FileErrorCause::kInvalidPath:
      return "Invalid file name - " + path;
    case FileErrorCause::kTooManyOpenFiles:
      return "Too many open files";
    case FileErrorCause::kAccessDenied:
      return "File access denied";
    case FileErrorCause::kNotRegularFile:
      return CannotOpenFileMessage(path, error);
    case FileErrorCause::kOther:
      break;
  }
  return "I/O error " + std::to_string(error.value());
}

LineNeedle::LineNeedle(std::string_view text) : text_(text), anchor_(0) {
  for (size_t i = 1; i < text_.size(); ++i) {
    if (Commonness(text_[i]) < Commonness(text_[anchor_])) anchor_ = i;
  }
}

size_t LineNeedle::FindIn(std::string_view bytes) const {
  const size_t size = text_.size();
  if (size == 0 || bytes.size() < size) return std::string_view::npos;
  // memchr finds the rare anchor byte many times faster than a comparison
  // at every position could; only where it stands is the rest compared.
  const char anchor = text_[anchor_];
  const char* const begin = bytes.data();
  const char* next = begin + anchor_;
  const char* const last = begin + (bytes.size() - size) + anchor_;
  while (next <= last) {
    const char* const hit = static_cast<const char*>(
        std::memchr(next, anchor, static_cast<size_t>(last - next) + 1));
    if (hit == nullptr) break;
    const char* const start = hit - anchor_;
    if (std::memcmp(start, text_.data(), size) == 0) {
      return static_cast<size_t>(start - begin);
    }
    next = hit + 1;
  }
  return std::string_view::npos;
}

TextFileReader::TextFileReader(const std::string& path, CtrlZRule ctrl_z_rule)
    : ctrl_z_rule_(ctrl_z_rule) {
  Open(path);
}

TextFileReader::TextFileReader(const std::string& path,
                               const WrittenContent* written,
                               CtrlZRule ctrl_z_rule)
    : ctrl_z_rule_(ctrl_z_rule) {
  Open(path, written);
}

TextFileReader::TextFileReader(const std::string& path,
                               const UserFileRules& rules)
    : ctrl_z_rule_(CtrlZRule::kOrdinaryByte), bounds_(rules) {
  Open(path);
}

void TextFileReader::Open(const std::string& path) { Open(path, nullptr); }

void TextFileReader::Open(const std::string& path,
                          const WrittenContent* written) {
  Close();
  std::error_code error;
  FileVersion version;
  FileDescriptor file = OpenForReading(path, error, version);
  if (!file.valid()) throw FileError(error, path);
  file_ = std::move(file);
  path_ = path;
  // A file that nobody has changed since it was written holds the bytes
  // written: the same lines come from them as from reading it back.
  serving_written_ = written != nullptr && version.SameAs(written->version) &&
                     version.size == written->bytes.size();
  if (serving_written_) {
    written_bytes_ = written->bytes;
  } else if (!block_) {
    // Every byte is written by a read before it is looked at.
    block_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
  }
  block_pos_ = block_end_ = 0;
  plain_known_ = ctrl_z_known_ = false;
  finished_ = false;
  bytes_read_ = 0;
  lines_read_ = 0;
  cr_ends_lines_ = false;
  if (bounds_) {
    // A file far too large is refused before a byte of it is read.
    const std::uint64_t size =
        version.known ? version.size : StampOfFile(path).size;
    if (size > bounds_->max_file_bytes) FailBound(FileTooLarge());
    LookForLineFeed();
  }
}

std::string TextFileReader::FileTooLarge() const {
  return FileTooLargeText(*bounds_);
}

void TextFileReader::FailBound(const std::string& what) {
  const std::string path = path_;
  Close();
  ThrowBeyondBound(path, what);
}

void TextFileReader::LookForLineFeed() {
  if (serving_written_) {
    cr_ends_lines_ = written_bytes_.find('\n') == std::string_view::npos &&
                     written_bytes_.find('\r') != std::string_view::npos;
    return;
  }
  // An LF stands in the first line of any file but one ended by CRs, so
  // the look ahead is one block as a rule.
  bool has_cr = false;
  for (;;) {
    const size_t before = lookahead_.size();
    lookahead_.resize(before + kBlockSize);
    std::error_code error;
    const size_t count =
        ReadSome(file_.get(), lookahead_.data() + before, kBlockSize, error);
    lookahead_.resize(before + count);
    if (error) {
      Close();
      throw FileError(error, path_);
    }
    if (lookahead_.size() > bounds_->max_file_bytes) FailBound(FileTooLarge());
    const std::string_view got(lookahead_.data() + before, count);
    if (got.find('\n') != std::string_view::npos) break;
    has_cr = has_cr || got.find('\r') != std::string_view::npos;
    if (count == 0) {
      cr_ends_lines_ = has_cr;
      break;
    }
  }
  serving_lookahead_ = !lookahead_.empty();
}

void TextFileReader::Close() {
  file_.Close();
  serving_written_ = false;
  serving_lookahead_ = false;
  lookahead_.clear();
  written_bytes_ = std::string_view();
  finished_ = true;
  block_pos_ = block_end_ = 0;
  plain_known_ = ctrl_z_known_ = false;
}

bool TextFileReader::FillBlock() {
  size_t count = 0;
  if (serving_written_) {
    // The whole content is one block; after it comes the end.
    data_ = written_bytes_.data();
    count = written_bytes_.size();
    written_bytes_ = std::string_view();
  } else if (serving_lookahead_) {
    data_ = lookahead_.data();
    count = lookahead_.size();
    serving_lookahead_ = false;
  } else {
    // What was read ahead has been served: its memory goes.
    if (!lookahead_.empty()) std::string().swap(lookahead_);
    std::error_code error;
    data_ = block_.get();
    count = ReadSome(file_.get(), block_.get(), kBlockSize, error);
    if (error) {
      Close();
      throw FileError(error, path_);
    }
  }
  bytes_read_ += count;
  // The file may have grown since it was opened, or be one whose size the
  // system does not tell.
  if (bounds_ && bytes_read_ > bounds_->max_file_bytes) {
    FailBound(FileTooLarge());
  }
  block_pos_ = 0;
  block_end_ = count;
  plain_known_ = ctrl_z_known_ = false;
  return count > 0;
}

bool TextFileReader::ReadRawLine() {
  raw_line_.clear();
  if (finished_ || !file_.valid()) return false;
  bool line_begun = false;
  // Where Ctrl-Z is an ordinary byte, the third byte sought is LF again.
  const char ctrl_z_stop =
      ctrl_z_rule_ == CtrlZRule::kEndsTheFile ? kCtrlZ : '\n';
  for (;;) {
    if (block_pos_ == block_end_ && !FillBlock()) {
      finished_ = true;
      break;
    }
    const char* const data = data_;
    size_t pos = block_pos_;
    const size_t end = block_end_;
    // Take the plain bytes up to the next byte that needs a decision.
    while (pos < end && data[pos] != '\n' && data[pos] != '\r' &&
           data[pos] != ctrl_z_stop) {
      ++pos;
    }
    if (pos > block_pos_) {
      // Told before the bytes are taken: a block read ahead may be large.
      if (bounds_ &&
          raw_line_.size() + (pos - block_pos_) > bounds_->max_line_bytes) {
        FailBound("a line is longer than " +
                  std::to_string(bounds_->max_line_bytes / (1024 * 1024)) +
                  " MB");
      }
      raw_line_.append(data + block_pos_, pos - block_pos_);
      line_begun = true;
    }
    block_pos_ = pos;
    if (pos == end) continue;

    const char special = data[pos];
    ++block_pos_;
    if (special == kCtrlZ) {
      if (!line_begun) {
        finished_ = true;
        return false;
      }
      break;
    }
    line_begun = true;
    // A CR is never part of a line: before LF it belongs to the line end,
    // in a file ended by CRs it is the line end, elsewhere it is dropped.
    if (special == '\n' || cr_ends_lines_) break;
  }
  return line_begun;
}

bool TextFileReader::ReadLine(std::string& line) {
  line.clear();
  if (!ReadRawLine()) return false;
  if (bounds_ && ++lines_read_ > bounds_->max_lines) {
    FailBound("the file has more than " + std::to_string(bounds_->max_lines) +
              " lines");
  }
  AppendUtf8OrWindows1252(raw_line_, line);  // |line| keeps its capacity
  return true;
}

void TextFileReader::FindPlainLines() {
  const char* const data = data_;
  // Sought once for every Ctrl-Z, not once for every line before it.
  if (!ctrl_z_known_ || ctrl_z_pos_ < block_pos_) {
    const void* ctrl_z =
        ctrl_z_rule_ == CtrlZRule::kEndsTheFile
            ? std::memchr(data + block_pos_, kCtrlZ, block_end_ - block_pos_)
            : nullptr;
    ctrl_z_pos_ =
        ctrl_z == nullptr
            ? block_end_
            : static_cast<size_t>(static_cast<const char*>(ctrl_z) - data);
    ctrl_z_known_ = true;
  }
  size_t careful = ctrl_z_pos_;  // the first byte that needs ReadRawLine
  // A CR before LF only ends its line; any other CR is dropped from it. A
  // CR at the end of the block may be either.
  for (size_t pos = block_pos_; pos < careful;) {
    const void* found = std::memchr(data + pos, '\r', careful - pos);
    if (found == nullptr) break;
    const size_t cr =
        static_cast<size_t>(static_cast<const char*>(found) - data);
    if (cr + 1 == block_end_ || data[cr + 1] != '\n') {
      careful = cr;
      break;
    }
    pos = cr + 2;
  }
  // Back to the start of the line it stands in; so is the line that runs
  // on into the next block left to ReadRawLine.
  while (careful > block_pos_ && data[careful - 1] != '\n') --careful;
  plain_end_ = careful;
  plain_known_ = true;
}

bool TextFileReader::ReadRawLineHolding(const LineNeedle& needle,
                                        std::string_view& raw_line) {
  size_t needle_pos;
  return ReadRawLineHolding(needle, raw_line, needle_pos);
}

bool TextFileReader::ReadRawLineHolding(const LineNeedle& needle,
                                        std::string_view& raw_line,
                                        size_t& needle_pos) {
  raw_line = std::string_view();
  needle_pos = std::string_view::npos;
  for (;;) {
    if (finished_ || !file_.valid()) return false;
    if (block_pos_ == block_end_ && !FillBlock()) {
      finished_ = true;
      return false;
    }
    if (!plain_known_ || plain_end_ < block_pos_) FindPlainLines();

    if (block_pos_ < plain_end_) {
      // Whole lines ended by LF (or CR LF) and nothing else: the needle is
      // sought across all of them at once.
      const std::string_view plain(data_ + block_pos_, plain_end_ - block_pos_);
      const size_t hit = needle.FindIn(plain);
      if (hit == std::string_view::npos) {
        block_pos_ = plain_end_;
      } else {
        const size_t start = LineStartBefore(plain, hit);
        // The plain lines end with an LF, and the needle holds none. The
        // search began at a line's start, so no earlier occurrence stands
        // in this line.
        size_t end = plain.find('\n', hit + needle.text().size());
        block_pos_ += end + 1;
        if (end > start && plain[end - 1] == '\r') --end;
        raw_line = plain.substr(start, end - start);
        needle_pos = hit - start;
        return true;
      }
    }
    if (block_pos_ == block_end_) continue;

    // The line at |block_pos_| runs on into the next block or holds a byte
    // that changes it: it is read byte by byte.
    if (!ReadRawLine()) return false;
    needle_pos = needle.FindIn(raw_line_);
    if (needle_pos != std::string_view::npos) {
      raw_line = raw_line_;
      return true;
    }
  }
}

}  // namespace torvalin
