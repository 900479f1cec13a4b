#include "report/report_formats.h"

#include <algorithm>
#include <vector>

#include "report/decimal_number.h"
#include "report/markup_escape.h"

namespace torvalin::report {

namespace {

// The cells of one line of the table or the CSV file, in column order.
std::vector<std::string> Cells(const PeriodUse& period, const UseReport& report,
                               std::string_view separator) {
  std::vector<std::string> cells = {
      period.name, FormatTwoDecimals(period.use, separator),
      std::to_string(period.days), std::to_string(period.estimated),
      std::to_string(period.anomalies)};
  if (report.has_energy) {
    cells.push_back(FormatTwoDecimals(period.energy.value_or(0), separator));
  }
  if (report.has_cost) {
    cells.push_back(FormatTwoDecimals(period.cost.value_or(0), separator));
  }
  return cells;
}

std::vector<std::string> Header(const UseReport& report) {
  std::vector<std::string> header = {"Period", "Use", "Days", "Estimated",
                                     "Anomalies"};
  if (report.has_energy) header.push_back("Energy");
  if (report.has_cost) header.push_back("Cost");
  return header;
}

// Characters of UTF-8 |text| (the decimal separator may take two bytes).
size_t Width(std::string_view text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(),
      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void AppendJsonObject(std::string& out, const PeriodUse& period,
                      const UseReport& report, bool with_name) {
  out += '{';
  if (with_name) out += "\"period\": " + JsonString(period.name) + ", ";
  out += "\"use\": " + FormatShortest(period.use);
  out += ", \"days\": " + std::to_string(period.days);
  out += ", \"estimated\": " + std::to_string(period.estimated);
  out += ", \"anomalies\": " + std::to_string(period.anomalies);
  if (report.has_energy) {
    out += ", \"energy\": " + FormatShortest(period.energy.value_or(0));
  }
  if (report.has_cost) {
    out += ", \"cost\": " + FormatShortest(period.cost.value_or(0));
  }
  out += '}';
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
  for (const PeriodUse& period : report.periods) {
    rows.push_back(Cells(period, report, decimal_separator));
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
  append_line(Header(report));
  for (const PeriodUse& period : report.periods) {
    append_line(Cells(period, report, decimal_separator));
  }
  append_line(Cells(report.total, report, decimal_separator));
  return out;
}

std::string FormatJson(const UseReport& report) {
  std::string out =
      "{\"by\": " + JsonString(PeriodKindName(report.by)) + ", \"periods\": [";
  for (size_t i = 0; i < report.periods.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    AppendJsonObject(out, report.periods[i], report, /*with_name=*/true);
  }
  out += report.periods.empty() ? "]" : "\n]";
  out += ", \"total\": ";
  AppendJsonObject(out, report.total, report, /*with_name=*/false);
  out += ", \"notes\": [";
  for (size_t i = 0; i < report.notes.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    out += JsonString(report.notes[i]);
  }
  out += report.notes.empty() ? "]" : "\n]";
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

}  // namespace torvalin::report
