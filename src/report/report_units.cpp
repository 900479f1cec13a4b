/*
 * Joins figures to their units: two decimals, a space, then the unit. MoneyText turns the currency
 * into its symbol, while UnitsLine keeps the code. Nothing here checks the currency first, so one
 * that the sign table lacks is printed as given.
 */
#include "report/report_units.h"

#include <algorithm>

#include "text/decimal_number.h"

namespace torvalin {

namespace {

struct CurrencySign {
  std::string_view code;
  std::string_view symbol;
};

// The currencies whose symbol no reader mistakes; the others keep their
// code, which every reader knows ("SEK", "PLN").
constexpr CurrencySign kCurrencySigns[] = {
    {"EUR", "€"}, {"GBP", "£"}, {"USD", "$"}, {"JPY", "¥"}, {"INR", "₹"},
};

}  // namespace

// Checks the form only: "ABC" passes whether or not such a currency exists, "eur" and "EURO" do
// not.
bool IsCurrencyCode(std::string_view code) {
  return code.size() == 3 &&
         std::ranges::all_of(code, [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string_view CurrencySymbol(std::string_view code) {
  for (const CurrencySign& sign : kCurrencySigns) {
    if (sign.code == code) return sign.symbol;
  }
  // The view returned here is the caller's own text, so it lasts only as long as that does;
  // MoneyText copies it at once.
  return code;
}

std::string UseText(double value, std::string_view decimal_separator,
                    const ReportUnits& units) {
  return FormatTwoDecimals(value, decimal_separator) + " " + units.use;
}

std::string EnergyText(double value, std::string_view decimal_separator,
                       const ReportUnits& units) {
  return FormatTwoDecimals(value, decimal_separator) + " " + units.energy;
}

std::string MoneyText(double value, std::string_view decimal_separator,
                      const ReportUnits& units) {
  return FormatTwoDecimals(value, decimal_separator) + " " +
         std::string(CurrencySymbol(units.currency));
}

std::string UnitsLine(const ReportUnits& units, bool has_energy,
                      bool has_cost) {
  std::string line = "Use in " + units.use;
  if (has_energy) line += ", energy in " + units.energy;
  if (has_cost) line += ", cost in " + units.currency;
  return line + ".";
}

}  // namespace torvalin
