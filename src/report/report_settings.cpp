/*
 * Reads the report's keys from one section of an ini file into ReportSettings.
 */
#include "report/report_settings.h"

namespace torvalin::report {

ReportSettings LoadReportSettings(const TIniFile& ini) {
  const std::string section(kReportSection);
  const auto find = [&ini, &section](std::string_view key) {
    return ini.FindString(section, std::string(key));
  };
  // Values are matched by position, so reordering these keys would fill the wrong fields.
  return {find(kFactorKey),       find(kPriceKey),
          find(kTariffsKey),      find(kBillingStartKey),
          find(kTemperaturesKey), find(kHeatingLimitKey),
          find(kEventsKey)};
}

}  // namespace torvalin::report
