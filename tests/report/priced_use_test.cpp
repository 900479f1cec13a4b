/*
 * Checks what a day costs under a tariff and how PriceSpans cuts the spans of SpreadUse wherever
 * the tariff changes. Readings and Ledger build the two inputs from short literals, the ledger by
 * way of a real file. SpreadUse shares the use between two readings evenly over the days after the
 * first up to the second, PriceSpans then splits and prices these spans, and ExpectParts compares
 * the result part by part. Missing energy or cost is kept apart from zero throughout.
 */
#include "report/priced_use.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/reading_lines.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

using testing::D;

std::vector<Reading> Readings(
    const std::vector<std::pair<const char*, double>>& readings) {
  std::vector<Reading> result;
  for (const auto& [day, value] : readings) result.push_back({D(day), value});
  return result;
}

// The ledger has to be loaded in here, while the folder that holds its file is still in scope.
TariffLedger Ledger(const std::string& text) {
  testing::TempFolder folder;
  const std::string path = folder.Path("Tariffs.csv");
  testing::WriteBytes(path, text);
  return LoadTariffLedger(path);
}

// Two empty values count as equal. The assertion returns from this helper alone, which keeps the
// dereference below from an empty value while the caller goes on.
void ExpectNear(const std::optional<double>& actual,
                const std::optional<double>& expected) {
  ASSERT_EQ(actual.has_value(), expected.has_value());
  if (expected) {
    EXPECT_NEAR(*actual, *expected, 1e-9);
  }
}

// One priced part, with first and last both included. Empty energy or cost means there is none,
// not that it is zero.
struct ExpectedPart {
  const char* first;
  const char* last;
  double daily_use;
  std::optional<double> daily_energy;
  std::optional<double> daily_cost;
  bool fell = false;
};

void ExpectParts(const std::vector<PricedSpan>& parts,
                 const std::vector<ExpectedPart>& expected) {
  // The loop reads both lists by one index, so their sizes must agree first.
  ASSERT_EQ(parts.size(), expected.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(DateText(parts[i].use.first), expected[i].first);
    EXPECT_EQ(DateText(parts[i].use.last), expected[i].last);
    EXPECT_DOUBLE_EQ(parts[i].use.daily_use, expected[i].daily_use);
    ExpectNear(parts[i].daily.energy, expected[i].daily_energy);
    ExpectNear(parts[i].daily.cost, expected[i].daily_cost);
    EXPECT_EQ(parts[i].use.fell, expected[i].fell);
  }
}

TEST(PricedUseTest, ChargesADayByItsTariff) {
  struct Case {
    const char* name;
    Tariff tariff;
    double use;
    std::optional<double> energy;
    double cost;
  };
  // With a factor the price is per kWh: 2 × 10.5 = 21 kWh, and 21 × 0.1 + 0.4 = 2.5. Without one
  // it is per unit of the reading, 1.5 × 0.8 + 0.2 = 1.4, and there is no energy. A use of 0 with
  // a factor still has an energy, namely 0.
  const Case cases[] = {
      {"per kWh with a factor",
       {.factor = 10.5, .price = 0.1, .per_day = 0.4},
       2,
       21,
       21 * 0.1 + 0.4},
      {"per unit of reading without one",
       {.price = 0.8, .per_day = 0.2},
       1.5,
       std::nullopt,
       1.5 * 0.8 + 0.2},
      {"a day without use pays its standing charge",
       {.factor = 10, .price = 0.1, .per_day = 0.45},
       0,
       0,
       0.45},
      {"no price: only the standing charge",
       {.factor = 10, .per_day = 0.45},
       3,
       30,
       0.45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DayCharge charge = ChargeDay(c.use, &c.tariff);
    ExpectNear(charge.energy, c.energy);
    ExpectNear(charge.cost, c.cost);
  }
  // No tariff gives no cost at all, which is not the same as a cost of 0.
  const DayCharge none = ChargeDay(2, nullptr);
  EXPECT_FALSE(none.energy);
  EXPECT_FALSE(none.cost);
}

TEST(PricedUseTest, APriceChangeOnThe15thAndStandingChargesWithoutUse) {
  // The rows are out of order on purpose. An empty cell keeps the value of the row before it by
  // date, so from 03-15 on the factor is still 10 and the standing charge 0,50.
  const TariffLedger ledger = Ledger(
      "From;Factor;Price;PerDay\n"
      "2024-03-15;;0,12;\n"
      "2024-03-01;10;0,10;0,50\n");
  const std::vector<Reading> readings = Readings({
      {"2024-02-27", 100},
      {"2024-03-02", 104},  // 1 a day, from a day without a tariff on
      {"2024-03-12", 114},
      {"2024-03-18", 120},  // across the price change
      {"2024-03-19", 120},  // no use: the standing charge only
      {"2024-03-20", 50},   // the reading fell: the same
  });
  // Six readings give five spans, each starting the day after the earlier reading. The tariff's
  // start on 03-01 and its change on 03-15 cut two of them, which makes seven parts.
  const std::vector<PricedSpan> parts = PriceSpans(SpreadUse(readings), ledger);
  // 10 kWh a day at 0,10 + 0,50 = 1,50; at 0,12 + 0,50 = 1,70.
  ExpectParts(parts, {
                         {"2024-02-28", "2024-02-29", 1, {}, {}},
                         {"2024-03-01", "2024-03-02", 1, 10, 1.5},
                         {"2024-03-03", "2024-03-12", 1, 10, 1.5},
                         {"2024-03-13", "2024-03-14", 1, 10, 1.5},
                         {"2024-03-15", "2024-03-18", 1, 10, 1.7},
                         {"2024-03-19", "2024-03-19", 0, 0, 0.5},
                         {"2024-03-20", "2024-03-20", 0, 0, 0.5, true},
                     });
  double energy = 0;
  double cost = 0;
  long long days_without_cost = 0;
  for (const PricedSpan& part : parts) {
    // The sums below take a missing cost as 0, so the days without one are counted apart: 02-28
    // and 02-29.
    if (!part.Cost()) days_without_cost += part.DayCount();
    energy += part.Energy().value_or(0);
    cost += part.Cost().value_or(0);
  }
  EXPECT_EQ(days_without_cost, 2);
  EXPECT_NEAR(energy, 18 * 10, 1e-9);  // 03-01 to 03-18
  // 14 days at 1,50, 4 at 1,70 and 2 at 0,50.
  EXPECT_NEAR(cost, 14 * 1.5 + 4 * 1.7 + 2 * 0.5, 1e-9);
}

TEST(PricedUseTest, AFallAcrossAChangeMarksOnlyItsLastDay) {
  const TariffLedger ledger = Ledger(
      "From;Price;PerDay\n"
      "2024-03-01;0,8;0,4\n"
      "2024-03-15;;0,45\n");
  // The fall from 100 to 50 counts as no use over ten days. The mark belongs to the day of the
  // lower reading, 03-20, so after the cut only the second part carries it.
  const std::vector<PricedSpan> parts = PriceSpans(
      SpreadUse(Readings({{"2024-03-10", 100}, {"2024-03-20", 50}})), ledger);
  ExpectParts(parts, {
                         {"2024-03-11", "2024-03-14", 0, {}, 0.4},
                         {"2024-03-15", "2024-03-20", 0, {}, 0.45, true},
                     });
  EXPECT_EQ(parts[0].use.kind, UseSpan::Kind::kNoUse);
  EXPECT_EQ(parts[1].use.kind, UseSpan::Kind::kNoUse);
  // Six days, 03-15 to 03-20, at the new standing charge: 2.70. The ledger has no factor, so there
  // is a cost but no energy.
  ExpectNear(parts[1].Cost(), 6 * 0.45);
  EXPECT_FALSE(parts[1].Energy());
}

TEST(PricedUseTest, AGapOverSeveralRowsIsCutAtEach) {
  // Calorific value × z-number: 11,2 × 0,95 = 10,64, then 11,4 × 0,95.
  const TariffLedger ledger = Ledger(
      "From;CalorificValue;ZNumber;Price;PerDay\n"
      "2024-01-01;11,2;0,95;0,1;0,3\n"
      "2024-01-03;11,4;;;\n"
      "2024-01-04;;;0,2;\n");
  // 12 units over the six days from 12-31 to 01-05 are 2 a day. The energy is 2 × 10.64 = 21.28 at
  // first and 2 × 11.4 × 0.95 = 21.66 from 01-03 on. The row of 01-04 changes only the price, so
  // the energy stays while the cost rises.
  const std::vector<PricedSpan> parts = PriceSpans(
      SpreadUse(Readings({{"2023-12-30", 10}, {"2024-01-05", 22}})), ledger);
  ExpectParts(parts,
              {
                  {"2023-12-31", "2023-12-31", 2, {}, {}},
                  {"2024-01-01", "2024-01-02", 2, 21.28, 21.28 * 0.1 + 0.3},
                  {"2024-01-03", "2024-01-03", 2, 21.66, 21.66 * 0.1 + 0.3},
                  {"2024-01-04", "2024-01-05", 2, 21.66, 21.66 * 0.2 + 0.3},
              });
  // A lone reading has no earlier one to measure a use from, so it gives no part.
  EXPECT_EQ(PriceSpans(SpreadUse(Readings({{"2024-01-01", 1}})), ledger).size(),
            0u);
  // Without a ledger the days are kept, with neither energy nor cost.
  ExpectParts(
      PriceSpans(SpreadUse(Readings({{"2024-01-01", 1}, {"2024-01-03", 2}})),
                 TariffLedger()),
      {{"2024-01-02", "2024-01-03", 0.5, {}, {}}});
}

}  // namespace
}  // namespace torvalin
