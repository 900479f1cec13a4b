// The units the report's figures are in: the reading's (m³ by default),
// the energy's (kWh) and the currency's ISO 4217 code (EUR by default),
// and the one place where a figure is joined to its unit or currency, so
// that every output writes "159.01 m³" and "176.91 €" alike.
#ifndef TORVALIN_REPORT_REPORT_UNITS_H_
#define TORVALIN_REPORT_REPORT_UNITS_H_

#include <string>
#include <string_view>

namespace torvalin {

inline constexpr std::string_view kDefaultUseUnit = "m³";
inline constexpr std::string_view kEnergyUnit = "kWh";
inline constexpr std::string_view kDefaultCurrency = "EUR";

struct ReportUnits {
  std::string use = std::string(kDefaultUseUnit);
  std::string energy = std::string(kEnergyUnit);
  std::string currency = std::string(kDefaultCurrency);  // ISO 4217
};

// Whether |code| has the form of an ISO 4217 code: three letters A to Z.
bool IsCurrencyCode(std::string_view code);

// What a figure of |code| is written with: its symbol for the common ones
// ("€" for EUR, "£" for GBP, "$" for USD), else the code itself.
std::string_view CurrencySymbol(std::string_view code);

// |value| with two decimals and |decimal_separator|, then its unit:
// "159.01 m³", "1688.84 kWh", "176.91 €".
std::string UseText(double value, std::string_view decimal_separator,
                    const ReportUnits& units);
std::string EnergyText(double value, std::string_view decimal_separator,
                       const ReportUnits& units);
std::string MoneyText(double value, std::string_view decimal_separator,
                      const ReportUnits& units);

// The line under the report's table that says what its figures are in:
// "Use in m³, energy in kWh, cost in EUR." (energy and cost only when the
// report has them).
std::string UnitsLine(const ReportUnits& units, bool has_energy, bool has_cost);

}  // namespace torvalin

#endif  // TORVALIN_REPORT_REPORT_UNITS_H_
