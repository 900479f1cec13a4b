// The report's columns, a row each: its header in the table and the CSV
// file, its key in the JSON, its label on the dashboard's page, when a
// report has it and a period's value in it. The table, the CSV file, the
// JSON (report_formats) and the page's table of periods are all written
// from this one list, in its order, so that a new column is a new row.
#ifndef TORVALIN_REPORT_REPORT_COLUMNS_H_
#define TORVALIN_REPORT_REPORT_COLUMNS_H_

#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "report/use_report.h"

namespace torvalin {

// A period's value in a column: its name, a count of days, or an amount,
// none where the period has none. Each format writes the three its way.
using ColumnValue =
    std::variant<std::string_view, long long, std::optional<double>>;

struct ReportColumn {
  std::string_view header;    // of the table and the CSV file; empty: none
  std::string_view json_key;  // empty: not in the JSON
  // The JSON object of the period that holds the key: empty for the
  // period's own, else the key of an object within it ("previous").
  std::string_view json_in;
  std::string_view page_label;   // empty: not on the page
  std::string_view page_suffix;  // after a value on the page (" %")
  bool (*shown)(const UseReport& report);
  ColumnValue (*value)(const PeriodUse& period);
  // Of a period only (the year before): the JSON's total leaves it out
  // and the page's total leaves its cell blank.
  bool of_periods_only;
};

// Every column in the order the formats write them.
std::span<const ReportColumn> ReportColumns();

}  // namespace torvalin

#endif  // TORVALIN_REPORT_REPORT_COLUMNS_H_
