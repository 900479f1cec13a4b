#include "report/report_formats.h"

#include <algorithm>
#include <stdexcept>
#include <variant>
#include <vector>

#include "report/report_columns.h"
#include "report/report_units.h"
#include "text/decimal_number.h"
#include "text/markup_escape.h"

namespace torvalin {

namespace {

// The text of a figure a period has none of: a blank CSV cell, and in the
// table a dash, so that every line has a word in each column.
constexpr std::string_view kNoFigure = "-";

// After the name of the period still open in the table, and before the
// line under the table that tells what it means.
constexpr std::string_view kOpenMark = "*";

std::string OpenPeriodLine(Day open_until) {
  return std::string(kOpenMark) + " open: up to " + DateText(open_until) +
         ", beside the same days a year before\n";
}

// |value| with two decimals, or kNoFigure for none.
std::string Amount(const std::optional<double>& value,
                   std::string_view separator) {
  return value ? FormatTwoDecimals(*value, separator) : std::string(kNoFigure);
}

// The columns of |report| that the table and the CSV file have.
std::vector<const ReportColumn*> TextColumns(const UseReport& report) {
  std::vector<const ReportColumn*> columns;
  for (const ReportColumn& column : ReportColumns()) {
    if (!column.header.empty() && column.shown(report)) {
      columns.push_back(&column);
    }
  }
  return columns;
}

// A value as the table and the CSV file write it.
std::string Cell(const ColumnValue& value, std::string_view separator) {
  if (const auto* name = std::get_if<std::string_view>(&value)) {
    return std::string(*name);
  }
  if (const auto* count = std::get_if<long long>(&value)) {
    return std::to_string(*count);
  }
  return Amount(std::get<std::optional<double>>(value), separator);
}

// The cells of one line of the table or the CSV file, in column order.
std::vector<std::string> Cells(const PeriodUse& period, const UseReport& report,
                               std::string_view separator) {
  std::vector<std::string> cells;
  for (const ReportColumn* column : TextColumns(report)) {
    cells.push_back(Cell(column->value(period), separator));
  }
  return cells;
}

std::vector<std::string> Header(const UseReport& report) {
  std::vector<std::string> header;
  for (const ReportColumn* column : TextColumns(report)) {
    header.emplace_back(column->header);
  }
  return header;
}

// Characters of UTF-8 |text| (the decimal separator may take two bytes).
size_t Width(std::string_view text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(),
      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string JsonNumber(const std::optional<double>& value) {
  return value ? FormatShortest(*value) : "null";
}

std::string JsonValue(const ColumnValue& value) {
  if (const auto* name = std::get_if<std::string_view>(&value)) {
    return JsonString(*name);
  }
  if (const auto* count = std::get_if<long long>(&value)) {
    return std::to_string(*count);
  }
  return JsonNumber(std::get<std::optional<double>>(value));
}

// The objects within a period's that columns' keys may be in
// (ReportColumn::json_in): the year before is null where a period has
// none, a forecast is left out.
struct JsonObject {
  std::string_view key;
  bool (*present)(const PeriodUse& period);
  bool null_when_absent;
};

constexpr JsonObject kJsonObjects[] = {
    {"previous", [](const PeriodUse& p) { return p.previous.has_value(); },
     true},
    {"forecast", [](const PeriodUse& p) { return p.forecast.has_value(); },
     false},
};

const JsonObject& JsonObjectOf(std::string_view key) {
  for (const JsonObject& object : kJsonObjects) {
    if (object.key == key) return object;
  }
  throw std::logic_error("a column in an unknown JSON object");
}

// Whether |column| is in the JSON of a period of |report| (or of its
// total, which has nothing of periods only).
bool InJson(const ReportColumn& column, const UseReport& report,
            bool is_total) {
  return !column.json_key.empty() && column.shown(report) &&
         !(is_total && column.of_periods_only);
}

// {"use": …, …}: the object |json_in| within a period's.
std::string JsonObjectWithin(std::string_view json_in, const PeriodUse& period,
                             const UseReport& report, bool is_total) {
  std::string out;
  for (const ReportColumn& column : ReportColumns()) {
    if (column.json_in != json_in || !InJson(column, report, is_total)) {
      continue;
    }
    if (!out.empty()) out += ", ";
    out += JsonString(column.json_key) + ": " + JsonValue(column.value(period));
  }
  return '{' + out + '}';
}

// The period's object: its own columns' keys, and each object within it
// where the first of that object's columns is.
void AppendJsonObject(std::string& out, const PeriodUse& period,
                      const UseReport& report, bool is_total) {
  std::string members;
  const auto add = [&members](std::string_view key, const std::string& value) {
    if (!members.empty()) members += ", ";
    members += JsonString(key) + ": " + value;
  };
  std::vector<std::string_view> objects;  // those already met
  for (const ReportColumn& column : ReportColumns()) {
    if (!InJson(column, report, is_total)) continue;
    if (column.json_in.empty()) {
      const ColumnValue value = column.value(period);
      // The total is under "total": it needs no name.
      if (is_total && std::holds_alternative<std::string_view>(value)) continue;
      add(column.json_key, JsonValue(value));
      // The open period says up to which day it counts, beside its name;
      // a closed one stays as it was.
      if (period.open_until &&
          std::holds_alternative<std::string_view>(value)) {
        add("open_until", JsonString(DateText(*period.open_until)));
      }
      continue;
    }
    if (std::find(objects.begin(), objects.end(), column.json_in) !=
        objects.end()) {
      continue;
    }
    objects.push_back(column.json_in);
    const JsonObject& object = JsonObjectOf(column.json_in);
    if (object.present(period)) {
      add(object.key, JsonObjectWithin(object.key, period, report, is_total));
    } else if (object.null_when_absent) {
      add(object.key, "null");
    }
  }
  out += '{' + members + '}';
}

}  // namespace

std::optional<ReportFormat> ParseReportFormat(std::string_view name) {
  if (name == "table") return ReportFormat::kTable;
  if (name == "csv") return ReportFormat::kCsv;
  if (name == "json") return ReportFormat::kJson;
  return std::nullopt;
}

std::string FormatTable(const UseReport& report,
                        std::string_view decimal_separator) {
  std::vector<std::vector<std::string>> rows = {Header(report)};
  std::optional<Day> open_until;
  for (const PeriodUse& period : report.periods) {
    rows.push_back(Cells(period, report, decimal_separator));
    if (period.open_until) {
      rows.back().front() += kOpenMark;
      open_until = period.open_until;
    }
  }
  rows.push_back(Cells(report.total, report, decimal_separator));

  std::vector<size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], Width(row[i]));
    }
  }
  size_t line_width = 0;
  for (size_t width : widths) line_width += width + 2;
  line_width -= 2;

  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r + 1 == rows.size()) out += std::string(line_width, '-') + '\n';
    const auto& row = rows[r];
    for (size_t i = 0; i < row.size(); ++i) {
      const std::string padding(widths[i] - Width(row[i]), ' ');
      if (i > 0) out += "  ";
      // The period's name to the left, the numbers to the right.
      out += i == 0 ? row[i] + padding : padding + row[i];
    }
    out += '\n';
  }
  out += UnitsLine(report.units, report.has_energy, report.has_cost) + '\n';
  if (open_until) out += OpenPeriodLine(*open_until);
  return out;
}

std::string FormatCsv(const UseReport& report,
                      std::string_view decimal_separator) {
  std::string out;
  auto append_line = [&out](const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) out += ';';
      out += cells[i];
    }
    out += "\r\n";
  };
  const auto append_period = [&](const PeriodUse& period) {
    std::vector<std::string> cells = Cells(period, report, decimal_separator);
    for (std::string& cell : cells) {
      if (cell == kNoFigure) cell.clear();
    }
    append_line(cells);
  };
  append_line(Header(report));
  for (const PeriodUse& period : report.periods) append_period(period);
  append_period(report.total);
  return out;
}

std::string FormatJson(const UseReport& report) {
  std::string out = "{\"by\": " + JsonString(PeriodKindName(report.by)) +
                    ", \"units\": {\"use\": " + JsonString(report.units.use) +
                    ", \"energy\": " + JsonString(report.units.energy) +
                    ", \"currency\": " + JsonString(report.units.currency) +
                    "}, \"periods\": [";
  for (size_t i = 0; i < report.periods.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    AppendJsonObject(out, report.periods[i], report, /*is_total=*/false);
  }
  out += report.periods.empty() ? "]" : "\n]";
  out += ", \"total\": ";
  AppendJsonObject(out, report.total, report, /*is_total=*/true);
  out += ", \"notes\": [";
  for (size_t i = 0; i < report.notes.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    out += JsonString(report.notes[i]);
  }
  out += report.notes.empty() ? "]" : "\n]";
  if (report.has_events) {
    out += ", \"events\": [";
    for (size_t i = 0; i < report.events.size(); ++i) {
      const ReportEvent& shown = report.events[i];
      const Event& event = shown.event;
      out += i == 0 ? "\n  " : ",\n  ";
      out +=
          "{\"date\": " + JsonString(DateText(event.day)) +
          ", \"event\": " + JsonString(EventKindName(event.kind)) +
          ", \"value\": " + JsonNumber(event.value) +
          // Only where it was read, so that the other rows stay as
          // they always were.
          (event.old_value ? ", \"old_value\": " + JsonNumber(event.old_value)
                           : std::string()) +
          ", \"note\": " + JsonString(event.note) + ", \"period\": " +
          (shown.period ? JsonString(report.periods[*shown.period].name)
                        : std::string("null")) +
          "}";
    }
    out += report.events.empty() ? "]" : "\n]";
  }
  out += "}\n";
  return out;
}

std::string FormatReport(const UseReport& report, ReportFormat format,
                         std::string_view decimal_separator) {
  switch (format) {
    case ReportFormat::kTable:
      return FormatTable(report, decimal_separator);
    case ReportFormat::kCsv:
      return FormatCsv(report, decimal_separator);
    case ReportFormat::kJson:
      return FormatJson(report);
  }
  return {};
}

}  // namespace torvalin
