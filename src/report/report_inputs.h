// The files a report is made of, loaded once: the CSV file's readings, the
// dated tariffs, the daily temperatures and the events. `torvalin-cli report`
// and the dashboard both take them from here.
#ifndef TORVALIN_REPORT_REPORT_INPUTS_H_
#define TORVALIN_REPORT_REPORT_INPUTS_H_

#include <string>
#include <vector>

#include "readings/readings.h"
#include "report/use_report.h"

namespace torvalin {

struct ReportFiles {
  std::string csv_file;
  std::string tariffs_file;       // empty: no ledger
  std::string temperatures_file;  // empty: none
  std::string events_file;        // empty: none
  // The events file may be missing, and then counts as none: the default
  // one beside the CSV file, which the dashboard's page creates.
  bool events_file_optional = false;
  // A factor or price given for this report (an option, a what-if) wins
  // over the ledger's; one from the settings file only fills in a column
  // the ledger lacks.
  bool factor_given = false;
  bool price_given = false;
};

// Loads |files| and puts the ledger, the temperatures and the events into
// |options| (dropping its factor or price where the ledger has that column
// and it was not given), returning the readings. Throws DatedFileError for a
// bad ledger, temperature or events file, and as LoadReadings does.
std::vector<Reading> LoadReportInputs(const ReportFiles& files,
                                      ReportOptions& options);

}  // namespace torvalin

#endif  // TORVALIN_REPORT_REPORT_INPUTS_H_
