// The report's own keys in the settings file: section "REPORT" with
// "Factor" (energy per unit of reading) and "Price". Only the user writes
// them; the window keeps them as it keeps every other section.
#ifndef TORVALIN_REPORT_REPORT_SETTINGS_H_
#define TORVALIN_REPORT_REPORT_SETTINGS_H_

#include <optional>
#include <string>
#include <string_view>

#include "settings/ini_file.h"

namespace torvalin::report {

inline constexpr std::string_view kReportSection = "REPORT";
inline constexpr std::string_view kFactorKey = "Factor";
inline constexpr std::string_view kPriceKey = "Price";

// The texts as the file holds them; nullopt for a key that is not there.
struct ReportSettings {
  std::optional<std::string> factor;
  std::optional<std::string> price;
};

ReportSettings LoadReportSettings(const TIniFile& ini);

}  // namespace torvalin::report

#endif  // TORVALIN_REPORT_REPORT_SETTINGS_H_
