// The report's own keys in the settings file: section "REPORT" with
// "Factor" (energy per unit of reading), "Price", the tariff ledger
// "Tariffs", the billing year's "BillingStart", the daily "Temperatures"
// the "HeatingLimit" of the degree days and the "Events" file. Only the user
// writes them; the window keeps them as it keeps every other section.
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
inline constexpr std::string_view kTariffsKey = "Tariffs";
inline constexpr std::string_view kBillingStartKey = "BillingStart";
inline constexpr std::string_view kTemperaturesKey = "Temperatures";
inline constexpr std::string_view kHeatingLimitKey = "HeatingLimit";
inline constexpr std::string_view kEventsKey = "Events";

// The ledger's file where no key or option names one: beside the CSV file.
inline constexpr std::string_view kDefaultTariffsFileName = "Tariffs.csv";
// The events' file where no key or option names one: beside the CSV file.
inline constexpr std::string_view kDefaultEventsFileName = "Events.csv";

// The texts as the file holds them; nullopt for a key that is not there.
struct ReportSettings {
  std::optional<std::string> factor;
  std::optional<std::string> price;
  std::optional<std::string> tariffs;
  std::optional<std::string> billing_start;
  std::optional<std::string> temperatures;
  std::optional<std::string> heating_limit;
  std::optional<std::string> events;
};

ReportSettings LoadReportSettings(const TIniFile& ini);

}  // namespace torvalin::report

#endif  // TORVALIN_REPORT_REPORT_SETTINGS_H_
