// The units of the report's figures: which currency codes are taken, how
// a figure is joined to its unit or currency, and the table's line that
// names them.
#include "report/report_units.h"

#include <gtest/gtest.h>

namespace torvalin {
namespace {

TEST(ReportUnitsTest, ACurrencyIsThreeCapitalLetters) {
  struct Case {
    const char* code;
    bool taken;
  };
  // The refused codes go beyond a wrong length: "€" takes three bytes in UTF-8 and "EU " has three
  // characters, so a test of length alone would take both. XAU is taken for its form like the
  // others.
  const Case cases[] = {
      {"EUR", true}, {"CHF", true},   {"XAU", true}, {"eur", false},
      {"EU", false}, {"EURO", false}, {"", false},   {"E1R", false},
      {"€", false},  {"EU ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCurrencyCode(c.code), c.taken) << c.code;
  }
}

TEST(ReportUnitsTest, AFigureCarriesItsUnitOrCurrency) {
  struct Case {
    const char* name;
    const char* use_unit;
    const char* currency;
    const char* separator;
    const char* use;
    const char* energy;
    const char* money;
  };
  // CHF shows the fallback: with no symbol of its own, the code itself follows the amount. The
  // separator changes only the decimal mark, so 159.01 becomes "159,01".
  const Case cases[] = {
      {"the defaults", "m³", "EUR", ".", "159.01 m³", "1688.84 kWh",
       "176.91 €"},
      {"the decimal comma", "m³", "GBP", ",", "159,01 m³", "1688,84 kWh",
       "176,91 £"},
      {"a currency without a symbol of its own", "ft³", "CHF", ".",
       "159.01 ft³", "1688.84 kWh", "176.91 CHF"},
      {"dollars", "m³", "USD", ".", "159.01 m³", "1688.84 kWh", "176.91 $"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the use unit and the currency are set; energy reads kWh in every case, also beside ft³.
    ReportUnits units;
    units.use = c.use_unit;
    units.currency = c.currency;
    EXPECT_EQ(UseText(159.01, c.separator, units), c.use);
    EXPECT_EQ(EnergyText(1688.84, c.separator, units), c.energy);
    EXPECT_EQ(MoneyText(176.91, c.separator, units), c.money);
  }
}

TEST(ReportUnitsTest, TheTablesLineNamesTheUnitsOfItsColumns) {
  struct Case {
    bool energy;
    bool cost;
    const char* line;
  };
  const Case cases[] = {
      {false, false, "Use in m³."},
      {true, false, "Use in m³, energy in kWh."},
      {false, true, "Use in m³, cost in EUR."},
      {true, true, "Use in m³, energy in kWh, cost in EUR."},
  };
  for (const Case& c : cases) {
    // Default units give m³ and EUR here. The line names the currency by its code, where MoneyText
    // puts the symbol € behind an amount.
    EXPECT_EQ(UnitsLine(ReportUnits{}, c.energy, c.cost), c.line);
  }
}

}  // namespace
}  // namespace torvalin
