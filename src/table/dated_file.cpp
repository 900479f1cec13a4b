/*
 * Feeds the lines of a semicolon file to a reader that knows its columns, and turns whatever is
 * wrong into one error with file, line and column. ReadDatedFile drives AddLine, which counts
 * lines and hands the first to ReadHeader and the rest to ReadRow. The other members are helpers
 * for those two hooks and for checks made once the rows are in; their failures end in a thrown
 * DatedFileError, so reading stops at the first mistake.
 */
#include "table/dated_file.h"

#include <algorithm>

#include "platform/ascii.h"
#include "table/bounded_number.h"
#include "table/text_file_reader.h"

namespace torvalin {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string ErrorMessage(const std::string& file, int line, int column,
                         const std::string& detail) {
  const std::string place =
      column > 0 ? std::to_string(line) + ":" + std::to_string(column)
                 : std::to_string(line);
  return file + ":" + place + ": " + detail;
}

// |line| without the UTF-8 byte-order mark a spreadsheet may begin a file
// with.
std::string_view WithoutByteOrderMark(std::string_view line) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (line.starts_with(kByteOrderMark)) line.remove_prefix(3);
  return line;
}

// Digits among ".", "/", ":", "-" and blanks alone, at least one digit: a
// text meant as a date, so one that is none ("2024-02-30", "01.09.2024",
// "2024-09-01 00:00", "99999-01-01") is a mistake rather than a note.
bool LooksLikeADate(std::string_view text) {
  constexpr std::string_view kDateSeparators = "./:- \t";
  bool digit = false;
  for (const char c : text) {
    if (IsDigit(c)) {
      digit = true;
    } else if (kDateSeparators.find(c) == std::string_view::npos) {
      // One other character makes the text a note: "1 Sept" passes as one, while a bare "5" counts
      // as a mistaken date.
      return false;
    }
  }
  return digit;
}

}  // namespace

DatedFileError::DatedFileError(const std::string& file, int line, int column,
                               const std::string& detail)
    : Exception(ErrorMessage(file, line, column, detail)),
      file_(file),
      line_(line),
      column_(column),
      detail_(detail) {}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The cells are views into |line| and last no longer than its text. Empty cells are kept, so
// positions match the header: "a;;b" gives three cells, "a;" two and "" one.
std::vector<std::string_view> SplitCells(std::string_view line) {
  std::vector<std::string_view> cells;
  for (;;) {
    const size_t semicolon = line.find(';');
    cells.push_back(line.substr(0, semicolon));
    if (semicolon == std::string_view::npos) return cells;
    line.remove_prefix(semicolon + 1);
  }
}

DatedFileReader::DatedFileReader(std::string file) : file_(std::move(file)) {}

void DatedFileReader::AddLine(std::string_view line) {
  ++line_;
  if (has_header_) {
    ReadRow(WithoutByteOrderMark(line));
  } else {
    ReadHeader(WithoutByteOrderMark(line));
    // Set after ReadHeader returns, so a header that throws does not count as read.
    has_header_ = true;
  }
}

// Uses the current line count, so a check made after the last line has to pass its own line to
// FailOnLine.
void DatedFileReader::Fail(int column, const std::string& detail) const {
  throw DatedFileError(file_, line_, column, detail);
}

void DatedFileReader::FailOnLine(int line, int column,
                                 const std::string& detail) const {
  throw DatedFileError(file_, line, column, detail);
}

void DatedFileReader::RequireHeader(std::string_view first_column) const {
  if (!has_header_) {
    FailOnLine(1, 0, "no column " + std::string(first_column));
  }
}

std::vector<int> DatedFileReader::ReadColumnNames(
    std::string_view header, std::span<const ColumnName> names) const {
  std::vector<int> fields;
  // Marks entries of |names|, not field numbers: two different names that share a field are both
  // accepted.
  std::vector<bool> named(names.size());
  const std::vector<std::string_view> cells = SplitCells(header);
  for (size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i) + 1;
    const std::string_view name = TrimBlanks(cells[i]);
    if (name.empty()) {
      // Keeps |fields| parallel to the cells, so a row's cell i belongs to fields[i]. Unnamed
      // columns may repeat.
      fields.push_back(kUnnamedColumn);
      continue;
    }
    const auto known =
        std::find_if(names.begin(), names.end(), [name](const ColumnName& n) {
          return EqualsIgnoringAsciiCase(name, n.first);
        });
    if (known == names.end()) {
      Fail(column, "unknown column '" + ShownText(name) + "'");
    }
    const size_t index = static_cast<size_t>(known - names.begin());
    if (named[index]) {
      Fail(column, "column " + std::string(known->first) + " named twice");
    }
    named[index] = true;
    fields.push_back(known->second);
  }
  return fields;
}

std::optional<Day> DatedFileReader::ReadDayCell(std::string_view text,
                                                size_t column,
                                                DayForms forms) const {
  const std::optional<Day> day =
      forms == DayForms::kIso ? ParseDateText(text) : ParseDayText(text);
  if (!day && LooksLikeADate(text)) {
    Fail(static_cast<int>(column) + 1,
         "'" + ShownText(text) + "' is not a date");
  }
  return day;
}

double DatedFileReader::ReadNumberCell(std::string_view text, int column,
                                       const ValueBounds& bounds) const {
  const BoundedNumber number = ParseBoundedNumber(text, bounds);
  if (!number.value) Fail(column, number.fault);
  return *number.value;
}

void DatedFileReader::RefuseTwoRowsOfOneDay(std::vector<DatedLine> rows,
                                            std::string_view column_name,
                                            size_t column) const {
  // Sorting brings equal days together. Being stable, it leaves them in the order passed in, so
  // rows given in file order have the earlier line first.
  std::stable_sort(
      rows.begin(), rows.end(),
      [](const DatedLine& a, const DatedLine& b) { return a.day < b.day; });
  const DatedLine* repeat = nullptr;
  const DatedLine* first = nullptr;
  for (size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].day != rows[i - 1].day) continue;
    if (repeat == nullptr || rows[i].line < repeat->line) {
      repeat = &rows[i];
      first = &rows[i - 1];
    }
  }
  if (repeat == nullptr) return;
  FailOnLine(repeat->line, static_cast<int>(column) + 1,
             DateText(repeat->day) + " is the " + std::string(column_name) +
                 " of line " + std::to_string(first->line) + " too");
}

void ReadDatedFile(const std::string& path, DatedFileReader& reader) {
  // Read as the CSV file is.
  TextFileReader file(path, kUserFileRules);
  // One buffer serves all lines, so a reader must copy any text it wants to keep beyond its
  // AddLine call.
  std::string line;
  while (file.ReadLine(line)) reader.AddLine(line);
}

}  // namespace torvalin
