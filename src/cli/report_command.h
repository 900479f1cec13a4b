// torvalin-cli report: the use per period of the CSV file's readings, with
// energy and cost, as a table, CSV or JSON, and optionally an SVG chart.
#ifndef TORVALIN_CLI_REPORT_COMMAND_H_
#define TORVALIN_CLI_REPORT_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_settings.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "report/report_formats.h"
#include "report/report_inputs.h"
#include "report/report_settings.h"
#include "report/use_report.h"
#include "settings/ini_file.h"

namespace torvalin::cli {

struct ReportRequest {
  ReportOptions options;
  ReportFormat format = ReportFormat::kTable;
  std::string csv_file;
  std::string chart_file;         // empty: no chart
  std::string tariffs_file;       // empty: no ledger
  std::string temperatures_file;  // empty: none
  std::string events_file;        // empty: none
};

// Where the report takes its factor, price, files and billing start
// from: the option, the settings file's [REPORT] key, or the default.
struct ReportChoices {
  SettingChoice factor;         // from the default: none
  SettingChoice price;          // from the default: none
  SettingChoice tariffs;        // empty value: none
  bool tariffs_found = false;   // a default ledger is used only where it is
  SettingChoice billing_start;  // "MM-DD"
  SettingChoice temperatures;   // empty value: none
  SettingChoice heating_limit;  // °C, from the settings file or the default
  SettingChoice events;         // empty value: none
  bool events_found = false;    // so is a default events file
  SettingChoice unit;           // the reading's, default m³
  SettingChoice currency;       // ISO 4217, default EUR
};

// |line|'s options win over |ini|'s keys; the default ledger is
// kDefaultTariffsFileName and the default events file
// kDefaultEventsFileName beside |csv_file|. Only looks whether they
// are there.
ReportChoices ResolveReportChoices(const CommandLine& line, const TIniFile& ini,
                                   const std::string& csv_file);

// The report |line| asks for: its options win over |ini|'s [REPORT] keys
// (the settings file at |config_path|), the CSV file is the one
// collect would use, the ledger's file is
// chosen. Throws UsageError for a bad
// period, format, date, factor, price, billing start, unit or currency,
// and for an empty
// --tariffs, --temperatures or --events.
ReportRequest MakeReportRequest(const CommandLine& line, const TIniFile& ini,
                                const std::string& config_path,
                                const std::string& csv_file);

// What is wrong with the report's settings and options that |line|
// resolves to, a message each, as MakeReportRequest's readers word it
// (the factor, the price, the billing start, the heating limit, an empty
// file option), and each tariffs', temperatures' or events' file it would
// read that its reader refuses, as the report tells it. Empty when the
// report would take them all.
std::vector<std::string> ReportSettingFaults(const CommandLine& line,
                                             const TIniFile& ini,
                                             const std::string& config_path,
                                             const std::string& csv_file);

// The files of |request|, and whether |line| gave the factor and price.
ReportFiles ReportFilesOf(const ReportRequest& request,
                          const CommandLine& line);

// Runs the report: prints it to |out| with the locale's decimal separator
// and its notes to |err|, writes the chart, and gives the exit status: 0,
// or 1 with the message on |err| when the CSV file cannot be read or the
// chart cannot be written, or 2 with the message on |err| for a ledger,
// temperature or events file that is no good one (DatedFileError).
// Throws UsageError as MakeReportRequest does, and for a chart of more than
// kMaxChartPeriods periods.
int RunReport(const CommandLine& line, std::ostream& out, std::ostream& err);

// The report's files and billing start, which the commands that show or
// serve the report take too.
extern const Option kTariffsOption;
extern const Option kBillingStartOption;
extern const Option kTemperaturesOption;
extern const Option kEventsOption;

extern const Command kReportCommand;

}  // namespace torvalin::cli

#endif  // TORVALIN_CLI_REPORT_COMMAND_H_
