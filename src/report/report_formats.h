// The report as text: an aligned table for the terminal, CSV for the
// spreadsheet that opens the CSV file, JSON for programs.
#ifndef TORVALIN_REPORT_REPORT_FORMATS_H_
#define TORVALIN_REPORT_REPORT_FORMATS_H_

#include <optional>
#include <string>
#include <string_view>

#include "report/use_report.h"

namespace torvalin {

enum class ReportFormat { kTable, kCsv, kJson };

// "table", "csv", "json"; nullopt for another word.
std::optional<ReportFormat> ParseReportFormat(std::string_view name);

// Columns "Period Use Days Estimated Anomalies" (and "Energy", "Cost" when
// asked), numbers right-aligned with two decimals and |decimal_separator|,
// a rule, then the totals and a line naming the units (UnitsLine). With
// the year before, the open period's name bears a "*" that a line under the
// table explains: "* open: up to 2026-12-16, beside the same days a year
// before". Lines end in LF.
std::string FormatTable(const UseReport& report,
                        std::string_view decimal_separator);

// "Period;Use;Days;Estimated;Anomalies" (and ";Energy", ";Cost" when
// asked), a line per period and a last line "Total;…", numbers with two
// decimals and |decimal_separator|, every line ended by CR LF.
std::string FormatCsv(const UseReport& report,
                      std::string_view decimal_separator);

// {"by": "month", "units": {"use": "m³", "energy": "kWh", "currency":
// "EUR"}, "periods": [{"period": "2024-03", "use": 42.5, …}],
// "total": {"use": …}, "notes": ["0224-03-15: …"]}, numbers unrounded,
// "energy" and "cost" only when asked; the open period compared with the
// same days a year before has "open_until": "2026-12-16" after its name; with
// an events file, "events":
// [{"date": …, "event": "ignore", "value": null, "note": …, "period": …}],
// with "old_value" after "value" for a meter change that has one. Ends in
// LF.
std::string FormatJson(const UseReport& report);

std::string FormatReport(const UseReport& report, ReportFormat format,
                         std::string_view decimal_separator);

}  // namespace torvalin

#endif  // TORVALIN_REPORT_REPORT_FORMATS_H_
