/*
 * Edits an events file as bytes, so that rows not concerned keep their exact form. The text is cut
 * into lines that remember their byte positions; a row is appended or a line's range erased at
 * those positions. Both edits run the bytes through EventsReader first, so a faulty file throws
 * before it is changed.
 */
#include "readings/event_rows.h"

#include <vector>

#include "platform/ascii.h"
#include "table/dated_file.h"
#include "text/decimal_number.h"

namespace torvalin {

namespace {

// One line of the bytes: its text without the line end, and where the
// line with its end begins and ends.
struct ByteLine {
  std::string_view text;
  size_t begin = 0;
  size_t end = 0;
};

// A last line without a line end still counts: "a\r\nb" gives "a" at 0 to 3 and "b" at 3 to 4.
// Each line begins where the one before ends, so no byte is lost between them.
std::vector<ByteLine> SplitByteLines(std::string_view bytes) {
  std::vector<ByteLine> lines;
  size_t begin = 0;
  while (begin < bytes.size()) {
    const size_t newline = bytes.find('\n', begin);
    const size_t end =
        newline == std::string_view::npos ? bytes.size() : newline + 1;
    std::string_view text = bytes.substr(begin, end - begin);
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    lines.push_back({text, begin, end});
    begin = end;
  }
  return lines;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The cells of |event| in the columns of |header|.
std::string RowFor(std::string_view header, const Event& event) {
  // With the mark left on, the first column's name would match none of the names below and its
  // cell would stay empty.
  if (header.starts_with(kByteOrderMark)) {
    header.remove_prefix(kByteOrderMark.size());
  }
  std::string row;
  const std::vector<std::string_view> names = SplitCells(header);
  // A column with no match or no value still gets its semicolon, so the cells stay under their
  // names: under "Date;Event;Value;Note" an ignore gives "2024-03-04;ignore;;from the page".
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) row += ';';
    const std::string_view name = TrimBlanks(names[i]);
    if (EqualsIgnoringAsciiCase(name, "Date")) {
      row += DateText(event.day);
    } else if (EqualsIgnoringAsciiCase(name, "Event")) {
      row += EventKindName(event.kind);
    } else if (EqualsIgnoringAsciiCase(name, "Value") && event.value) {
      row += FormatShortest(*event.value);
    } else if (EqualsIgnoringAsciiCase(name, "OldValue") && event.old_value) {
      row += FormatShortest(*event.old_value);
    } else if (EqualsIgnoringAsciiCase(name, "Note")) {
      row += event.note;
    }
  }
  return row;
}

}  // namespace

EventList ReadEventBytes(std::string_view bytes, const std::string& file) {
  EventsReader reader(file);
  for (const ByteLine& line : SplitByteLines(bytes)) reader.AddLine(line.text);
  return reader.Finish();
}

std::string WithEventRow(std::string_view bytes, const Event& event,
                         const std::string& file) {
  // What is there must be a good events file: a row is not added to a file
  // the report refuses anyway.
  if (!bytes.empty()) ReadEventBytes(bytes, file);
  std::string result(bytes);
  if (bytes.empty()) result = std::string(kNewEventsHeader) + "\n";
  const std::vector<ByteLine> lines = SplitByteLines(result);
  const ByteLine& first = lines.front();
  // A copy, because |first| and its text point into |result|, and appending below may move those
  // bytes.
  const std::string header(first.text);
  const std::string ending = result.substr(
      first.begin + header.size(), first.end - first.begin - header.size());
  const std::string line_end = ending.empty() ? "\n" : ending;
  // A file that stops after a CR has half of its line end already and needs just the LF.
  if (!result.ends_with('\n'))
    result += result.ends_with('\r') ? "\n" : line_end;
  result += RowFor(header, event) + line_end;
  // Reads the finished text once more, so a row that clashes with another or lacks a column throws
  // here and the caller gets no bytes.
  ReadEventBytes(result, file);
  return result;
}

std::optional<std::string> WithoutPageEventRow(std::string_view bytes, Day day,
                                               const std::string& file) {
  const EventList events = ReadEventBytes(bytes, file);
  for (const Event& event : events.events()) {
    if (event.day != day) continue;
    // An event with another note was not added by the page, so it is left alone.
    if (event.note != kPageEventNote) return std::nullopt;
    // Event::line counts from 1, the vector from 0. The index holds because ReadEventBytes feeds
    // the reader one line for each entry of the same split.
    const ByteLine line = SplitByteLines(bytes)[event.line - 1];
    std::string result(bytes);
    result.erase(line.begin, line.end - line.begin);
    return result;
  }
  return std::nullopt;
}

}  // namespace torvalin
