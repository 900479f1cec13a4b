#include "report/report_formats.h"

#include <algorithm>
#include <vector>

#include "report/decimal_number.h"
#include "report/markup_escape.h"

namespace torvalin::report {

namespace {

// The text of a figure a period has none of: a blank CSV cell, and in the
// table a dash, so that every line has a word in each column.
constexpr std::string_view kNoFigure = "-";

// |value| with two decimals, or kNoFigure for none.
std::string Amount(const std::optional<double>& value,
                   std::string_view separator) {
  return value ? FormatTwoDecimals(*value, separator) : std::string(kNoFigure);
}

// The columns of the report, each with its cell of a period: the five of
// every report, then those that apply.
struct Column {
  const char* name;
  std::string (*cell)(const PeriodUse&, std::string_view separator);
  bool (*applies)(const UseReport&);
};

bool Always(const UseReport&) { return true; }
bool WithEnergy(const UseReport& report) { return report.has_energy; }
bool WithCost(const UseReport& report) { return report.has_cost; }
bool WithPaid(const UseReport& report) { return report.has_paid; }
bool WithPrevious(const UseReport& report) { return report.has_previous; }
bool WithPreviousCost(const UseReport& report) {
  return report.has_previous && report.has_cost;
}
bool WithForecast(const UseReport& report) { return report.has_forecast; }
bool WithTemperatures(const UseReport& report) {
  return report.has_temperatures;
}
bool WithPreviousPerDegreeDay(const UseReport& report) {
  return report.has_previous && report.has_temperatures;
}
bool WithForecastEnergy(const UseReport& report) {
  return report.has_forecast && report.has_energy;
}
bool WithForecastCost(const UseReport& report) {
  return report.has_forecast && report.has_cost;
}

std::optional<double> PreviousUse(const PeriodUse& period) {
  if (!period.previous) return std::nullopt;
  return period.previous->use;
}

constexpr Column kColumns[] = {
    {"Period", [](const PeriodUse& p, std::string_view) { return p.name; },
     Always},
    {"Use",
     [](const PeriodUse& p, std::string_view s) {
       return FormatTwoDecimals(p.use, s);
     },
     Always},
    {"Days",
     [](const PeriodUse& p, std::string_view) {
       return std::to_string(p.days);
     },
     Always},
    {"Estimated",
     [](const PeriodUse& p, std::string_view) {
       return std::to_string(p.estimated);
     },
     Always},
    {"Anomalies",
     [](const PeriodUse& p, std::string_view) {
       return std::to_string(p.anomalies);
     },
     Always},
    {"Energy",
     [](const PeriodUse& p, std::string_view s) { return Amount(p.energy, s); },
     WithEnergy},
    {"Cost",
     [](const PeriodUse& p, std::string_view s) { return Amount(p.cost, s); },
     WithCost},
    {"Paid",
     [](const PeriodUse& p, std::string_view s) { return Amount(p.paid, s); },
     WithPaid},
    {"Balance",
     [](const PeriodUse& p, std::string_view s) {
       return Amount(p.balance, s);
     },
     WithPaid},
    {"Previous",
     [](const PeriodUse& p, std::string_view s) {
       return Amount(PreviousUse(p), s);
     },
     WithPrevious},
    {"PreviousCost",
     [](const PeriodUse& p, std::string_view s) {
       return Amount(p.previous ? p.previous->cost : std::nullopt, s);
     },
     WithPreviousCost},
    {"Change",
     [](const PeriodUse& p, std::string_view s) { return Amount(p.change, s); },
     WithPrevious},
    {"DegreeDays",
     [](const PeriodUse& p, std::string_view s) {
       return FormatTwoDecimals(p.degree_days, s);
     },
     WithTemperatures},
    {"UsePerDegreeDay",
     [](const PeriodUse& p, std::string_view s) {
       return Amount(p.use_per_degree_day, s);
     },
     WithTemperatures},
    {"NoTemperature",
     [](const PeriodUse& p, std::string_view) {
       return std::to_string(p.no_temperature);
     },
     WithTemperatures},
    {"PreviousUsePerDegreeDay",
     [](const PeriodUse& p, std::string_view s) {
       return Amount(p.previous ? p.previous->use_per_degree_day : std::nullopt,
                     s);
     },
     WithPreviousPerDegreeDay},
    {"Forecast",
     [](const PeriodUse& p, std::string_view s) {
       return Amount(p.forecast ? std::optional(p.forecast->use) : std::nullopt,
                     s);
     },
     WithForecast},
    {"ForecastEnergy",
     [](const PeriodUse& p, std::string_view s) {
       return Amount(p.forecast ? p.forecast->energy : std::nullopt, s);
     },
     WithForecastEnergy},
    {"ForecastCost",
     [](const PeriodUse& p, std::string_view s) {
       return Amount(p.forecast ? p.forecast->cost : std::nullopt, s);
     },
     WithForecastCost},
};

// The cells of one line of the table or the CSV file, in column order.
std::vector<std::string> Cells(const PeriodUse& period, const UseReport& report,
                               std::string_view separator) {
  std::vector<std::string> cells;
  for (const Column& column : kColumns) {
    if (column.applies(report)) cells.push_back(column.cell(period, separator));
  }
  return cells;
}

std::vector<std::string> Header(const UseReport& report) {
  std::vector<std::string> header;
  for (const Column& column : kColumns) {
    if (column.applies(report)) header.emplace_back(column.name);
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

// {"use": …, "energy": …, "cost": …}, energy and cost where the report has
// them.
std::string JsonFigures(const UseFigures& figures, const UseReport& report) {
  std::string out = "{\"use\": " + FormatShortest(figures.use);
  if (report.has_energy) out += ", \"energy\": " + JsonNumber(figures.energy);
  if (report.has_cost) out += ", \"cost\": " + JsonNumber(figures.cost);
  return out + "}";
}

// A period a year before: its figures and, with temperatures, its use per
// degree day.
std::string JsonPrevious(const UseFigures& figures, const UseReport& report) {
  std::string out = JsonFigures(figures, report);
  if (report.has_temperatures) {
    out.pop_back();
    out +=
        ", \"use_per_degree_day\": " + JsonNumber(figures.use_per_degree_day) +
        "}";
  }
  return out;
}

void AppendJsonObject(std::string& out, const PeriodUse& period,
                      const UseReport& report, bool is_total) {
  out += '{';
  if (!is_total) out += "\"period\": " + JsonString(period.name) + ", ";
  out += "\"use\": " + FormatShortest(period.use);
  out += ", \"days\": " + std::to_string(period.days);
  out += ", \"estimated\": " + std::to_string(period.estimated);
  out += ", \"anomalies\": " + std::to_string(period.anomalies);
  if (report.has_energy) out += ", \"energy\": " + JsonNumber(period.energy);
  if (report.has_cost) out += ", \"cost\": " + JsonNumber(period.cost);
  if (report.has_paid) {
    out += ", \"paid\": " + JsonNumber(period.paid);
    out += ", \"balance\": " + JsonNumber(period.balance);
  }
  if (report.has_previous && !is_total) {
    out += ", \"previous\": ";
    out += period.previous ? JsonPrevious(*period.previous, report) : "null";
    out += ", \"change\": " + JsonNumber(period.change);
  }
  if (report.has_temperatures) {
    out += ", \"degree_days\": " + FormatShortest(period.degree_days);
    out += ", \"use_per_degree_day\": " + JsonNumber(period.use_per_degree_day);
    out += ", \"no_temperature\": " + std::to_string(period.no_temperature);
  }
  if (period.forecast) {
    out += ", \"forecast\": " + JsonFigures(*period.forecast, report);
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
  std::string out =
      "{\"by\": " + JsonString(PeriodKindName(report.by)) + ", \"periods\": [";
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
      out += "{\"date\": " + JsonString(DateText(event.day)) +
             ", \"event\": " + JsonString(EventKindName(event.kind)) +
             ", \"value\": " + JsonNumber(event.value) +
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

}  // namespace torvalin::report
