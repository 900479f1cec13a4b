// What the report's own semicolon files share (the tariff ledger, the
// temperatures): their cells, dates meant as dates, and the error that
// names the file, line and column at fault.
#ifndef TORVALIN_REPORT_DATED_FILE_H_
#define TORVALIN_REPORT_DATED_FILE_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

namespace torvalin::report {

// A file that cannot be read as the table it should be: a bad header or a
// bad row. The message is "<file>:<line>:<column>: <detail>", or
// "<file>:<line>: <detail>" where no single column is at fault (column 0).
class DatedFileError : public Exception {
 public:
  DatedFileError(const std::string& file, int line, int column,
                 const std::string& detail);

  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& detail() const { return detail_; }

 private:
  std::string file_;
  int line_;
  int column_;
  std::string detail_;
};

// |text| without the blanks and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// The cells of |line| between its semicolons (one for a line without).
std::vector<std::string_view> SplitCells(std::string_view line);

// |line| without the UTF-8 byte-order mark a spreadsheet may begin a file
// with.
std::string_view WithoutByteOrderMark(std::string_view line);

// "dddd-dd-dd": a text meant as a date, so one that is none ("2024-02-30")
// is a mistake rather than a note.
bool LooksLikeADate(std::string_view text);

// |pieces| one after the other. Appended rather than added up: GCC 12 at
// -O3 (the Windows build) takes "text" + std::string for an overlapping
// copy and fails the build with -Werror.
std::string Joined(std::initializer_list<std::string_view> pieces);

}  // namespace torvalin::report

#endif  // TORVALIN_REPORT_DATED_FILE_H_
