// What the semicolon files the user keeps share (the tariff ledger, the
// temperatures, the events, the readings): their cells, a header naming
// the columns, dates meant as dates, one row a day, and the error that
// names the file, line and column at fault.
#ifndef TORVALIN_TABLE_DATED_FILE_H_
#define TORVALIN_TABLE_DATED_FILE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/calendar.h"
#include "platform/errors.h"
#include "platform/failure_text.h"  // ShownText: the texts a message quotes
#include "table/value_bounds.h"

namespace torvalin {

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

// A column's name in a header and the field a reader gives it.
using ColumnName = std::pair<std::string_view, int>;

// The day of a row and its line: what the check for two rows of one day
// looks at.
struct DatedLine {
  Day day{};
  int line = 0;
};

// The line counter, the header first and the rules every dated file's
// reader keeps; each reader adds what its header and its rows hold.
class DatedFileReader {
 public:
  // The field of a cell in a column without a name in the header.
  static constexpr int kUnnamedColumn = -1;

  // Counts |line|: the first goes to ReadHeader, the others to ReadRow,
  // each without a byte-order mark at its start (files joined by "cat"
  // hold one at the start of each).
  void AddLine(std::string_view line);

 protected:
  explicit DatedFileReader(std::string file);
  ~DatedFileReader() = default;
  DatedFileReader(const DatedFileReader&) = delete;
  DatedFileReader& operator=(const DatedFileReader&) = delete;

  virtual void ReadHeader(std::string_view line) = 0;
  virtual void ReadRow(std::string_view line) = 0;

  // Throws the DatedFileError of |column| (from 1; 0 for the whole line) on
  // the line being read, or on |line|.
  [[noreturn]] void Fail(int column, const std::string& detail) const;
  [[noreturn]] void FailOnLine(int line, int column,
                               const std::string& detail) const;

  // For Finish: a file without a single line fails as a header without
  // |first_column| would.
  void RequireHeader(std::string_view first_column) const;

  // The field of each of |header|'s cells by |names| (case-insensitive),
  // kUnnamedColumn for an empty one. Fails for a name not in |names| (a
  // misspelt column would silently hold nothing) and for one named twice.
  std::vector<int> ReadColumnNames(std::string_view header,
                                   std::span<const ColumnName> names) const;

  // How a date cell may be written: yyyy-mm-dd alone, or dd.mm.yyyy too.
  enum class DayForms { kIso, kIsoOrDotted };

  // The day of the date cell |text| of column |column| (from 0): none for
  // a note; fails for a text like "2024-02-30".
  std::optional<Day> ReadDayCell(std::string_view text, size_t column,
                                 DayForms forms = DayForms::kIso) const;

  // The number of the cell |text| of column |column| (from 1); fails for
  // one that is none or lies outside |bounds|.
  double ReadNumberCell(std::string_view text, int column,
                        const ValueBounds& bounds) const;

  // Fails for two of |rows| with one day, naming the one further down the
  // file, in the column |column| (from 0) called |column_name|, with the
  // line of the first; of several, the earliest such line.
  void RefuseTwoRowsOfOneDay(std::vector<DatedLine> rows,
                             std::string_view column_name, size_t column) const;

  int line() const { return line_; }

 private:
  std::string file_;
  int line_ = 0;  // of the line being read
  bool has_header_ = false;
};

// Adds each line of the file at |path| to |reader|, read with the
// text-file line reader as the CSV file is (kUserFileRules). Throws
// EInOutError when the file cannot be read, and what |reader| throws.
void ReadDatedFile(const std::string& path, DatedFileReader& reader);

}  // namespace torvalin

#endif  // TORVALIN_TABLE_DATED_FILE_H_
