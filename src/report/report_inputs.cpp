#include "report/report_inputs.h"

#include "platform/file_system.h"
#include "readings/events.h"
#include "report/tariff_ledger.h"
#include "report/temperatures.h"

namespace torvalin {

std::vector<Reading> LoadReportInputs(const ReportFiles& files,
                                      ReportOptions& options) {
  std::vector<Reading> readings = LoadReadings(files.csv_file);
  if (!files.tariffs_file.empty()) {
    options.tariffs = LoadTariffLedger(files.tariffs_file);
    // The settings file's factor and price, written once for all time,
    // only fill in a column the ledger lacks; given ones win (a what-if).
    const TariffColumns& columns = options.tariffs.columns();
    if (!files.factor_given && columns.factor) options.factor.reset();
    if (!files.price_given && columns.price) options.price.reset();
  }
  if (!files.temperatures_file.empty()) {
    options.temperatures = LoadTemperatures(files.temperatures_file);
  }
  if (!files.events_file.empty() &&
      !(files.events_file_optional && !FileExists(files.events_file))) {
    options.events = LoadEvents(files.events_file);
    options.has_events = true;
  }
  return readings;
}

}  // namespace torvalin
