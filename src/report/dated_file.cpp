/*
 * Cuts semicolon-separated lines into cells, trims and tests text, and builds the error that
 * points at a place in a file. The cutting and trimming functions return views into the caller's
 * text, which must therefore outlive them.
 */
#include "report/dated_file.h"

namespace torvalin::report {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string ErrorMessage(const std::string& file, int line, int column,
                         const std::string& detail) {
  // The to_string temporaries live until the end of this full expression, so the views in the list
  // stay valid while Joined copies them.
  const std::string place =
      column > 0 ? Joined({std::to_string(line), ":", std::to_string(column)})
                 : std::to_string(line);
  return Joined({file, ":", place, ": ", detail});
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

std::vector<std::string_view> SplitCells(std::string_view line) {
  std::vector<std::string_view> cells;
  for (;;) {
    const size_t semicolon = line.find(';');
    // With no semicolon left, substr takes the whole rest, so the last cell is always added:
    // "a;b;" gives "a", "b" and an empty cell, and an empty line gives one empty cell. Quotes have
    // no special meaning.
    cells.push_back(line.substr(0, semicolon));
    if (semicolon == std::string_view::npos) return cells;
    line.remove_prefix(semicolon + 1);
  }
}

std::string_view WithoutByteOrderMark(std::string_view line) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (line.starts_with(kByteOrderMark)) line.remove_prefix(3);
  return line;
}

bool LooksLikeADate(std::string_view text) {
  if (text.size() != 10) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 4 || i == 7;
    // Only the shape counts here: "2024-99-99" passes, and ParseDateText is what refuses it.
    if (dash ? text[i] != '-' : !IsDigit(text[i])) return false;
  }
  return true;
}

std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (const std::string_view piece : pieces) joined += piece;
  return joined;
}

}  // namespace torvalin::report
