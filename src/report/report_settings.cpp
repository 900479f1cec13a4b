#include "report/report_settings.h"

namespace torvalin::report {

ReportSettings LoadReportSettings(const TIniFile& ini) {
  const std::string section(kReportSection);
  return {ini.FindString(section, std::string(kFactorKey)),
          ini.FindString(section, std::string(kPriceKey))};
}

}  // namespace torvalin::report
