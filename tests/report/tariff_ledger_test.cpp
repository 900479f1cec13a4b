/*
 * Checks how dated tariff rows are read from a semicolon-separated file and how the row for a
 * given day is found. The file tests write a text, load it through LoadTariffLedger and compare
 * the rows, the columns named in the header, the notes or the error's place. The lookup tests
 * build a TariffLedger directly from rows, so they don't depend on parsing. Both ways end in rows
 * sorted by their first day, which HoldingOn relies on to pick the latest row that has begun.
 */
#include "report/tariff_ledger.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/dated_file_fixture.h"

namespace torvalin {
namespace {

class TariffLedgerFileTest : public DatedFileTest {};

// One row as it should stand after sorting and filling, so a value may come from an earlier row
// and not from the cell itself.
struct ExpectedRow {
  const char* from;
  // None means that no factor has been given up to this row, which differs from a factor of 0; the
  // charges have no such state and start at 0.
  std::optional<double> factor;
  double price = 0;
  double per_day = 0;
  double instalment = 0;
  int line = 0;
};

TEST_F(TariffLedgerFileTest, ReadsRowsInDayOrderFillingEmptyCells) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<ExpectedRow> rows;
  };
  const Case cases[] = {
      {"columns in any order and case, CR LF",
       "price;FROM;Factor\r\n0,10;2024-01-01;10,5\r\n0.12;2024-07-01;11\r\n",
       {{"2024-01-01", 10.5, 0.10, 0, 0, 2},
        {"2024-07-01", 11, 0.12, 0, 0, 3}}},
      {"rows in any order, an empty cell takes the row before's",
       "From;Factor;Price;PerDay;Instalment\n"
       "2024-07-01;;0,12;;\n"
       "2024-01-01;10;0,10;0,40;80\n"
       "2025-01-01;11;;0,45;\n",
       {{"2024-01-01", 10, 0.10, 0.40, 80, 3},
        {"2024-07-01", 10, 0.12, 0.40, 80, 2},
        {"2025-01-01", 11, 0.12, 0.45, 80, 4}}},
      {"calorific value times z-number, each carried on its own",
       "From;CalorificValue;ZNumber;Price\n"
       "2024-01-01;11,2;0,95;0,1\n"
       "2024-04-01;11,4;;\n",
       {{"2024-01-01", 11.2 * 0.95, 0.1, 0, 0, 2},
        {"2024-04-01", 11.4 * 0.95, 0.1, 0, 0, 3}}},
      {"notes and blank lines are skipped",
       "From;Price\n"
       "\n"
       "Prices from the letter of 2023-12-01;\n"
       "2024-01-01;0,1\n"
       "   \n"
       "Total;see the bill\n"
       "2024-01-01 was a Monday\n"
       "2024-02-01;0.3\n",
       {{"2024-01-01", std::nullopt, 0.1, 0, 0, 4},
        {"2024-02-01", std::nullopt, 0.3, 0, 0, 8}}},
      {"From as an import's readings are dated",
       "From;Price\n01.10.2024;0,12\n1.1.2025;0,13\n2025-02-01;0,14\n",
       {{"2024-10-01", std::nullopt, 0.12, 0, 0, 2},
        {"2025-01-01", std::nullopt, 0.13, 0, 0, 3},
        {"2025-02-01", std::nullopt, 0.14, 0, 0, 4}}},
      {"only From: no factor and every charge 0",
       "From\n2024-01-01\n",
       {{"2024-01-01", std::nullopt, 0, 0, 0, 2}}},
      {"a first row's empty factor is none, not 0",
       "From;Factor;Price\n2024-01-01;;0,5\n2024-02-01;10;\n",
       {{"2024-01-01", std::nullopt, 0.5, 0, 0, 2},
        {"2024-02-01", 10, 0.5, 0, 0, 3}}},
      {"a byte-order mark, blanks and trailing empty columns",
       "\xEF\xBB\xBF"
       "From ; Price;;\n 2024-01-01 ;\t0,5 ;;\n",
       {{"2024-01-01", std::nullopt, 0.5, 0, 0, 2}}},
      {"From further right: a line without its cell is a note",
       "Price;Factor;From\n0,1;10;2024-01-01\nsee the bill\n1e1;2;2024-03-01",
       {{"2024-01-01", 10, 0.1, 0, 0, 2}, {"2024-03-01", 2, 10, 0, 0, 4}}},
      {"a header alone: no rows", "From;Price\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TariffLedger ledger = LoadTariffLedger(Write(c.text));
    // A fatal check, because the loop below indexes the ledger's rows by the expected count.
    ASSERT_EQ(ledger.rows().size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      SCOPED_TRACE(i);
      const Tariff& row = ledger.rows()[i];
      const ExpectedRow& expected = c.rows[i];
      // Compared in year-month-day form, which also proves the order of day and month: 01.10.2024
      // must come out as 2024-10-01.
      EXPECT_EQ(DateText(row.from), expected.from);
      // Must stop the test on a mismatch, or the next step would read an optional that holds
      // nothing.
      ASSERT_EQ(row.factor.has_value(), expected.factor.has_value());
      if (expected.factor) {
        EXPECT_DOUBLE_EQ(*row.factor, *expected.factor);
      }
      EXPECT_DOUBLE_EQ(row.price, expected.price);
      EXPECT_DOUBLE_EQ(row.per_day, expected.per_day);
      EXPECT_DOUBLE_EQ(row.instalment, expected.instalment);
      EXPECT_EQ(row.line, expected.line);
    }
  }
}

TEST_F(TariffLedgerFileTest, TellsWhichColumnsTheFileNames) {
  const TariffLedger priced = LoadTariffLedger(
      Write("From;CalorificValue;ZNumber;PerDay\n2024-01-01;11;0,9;0,4\n"));
  // CalorificValue and ZNumber together count as a factor column. The flags come from the header,
  // since a price of 0 in a row can't tell a missing column from a charge of 0.
  EXPECT_TRUE(priced.columns().factor);
  EXPECT_FALSE(priced.columns().price);
  EXPECT_TRUE(priced.columns().per_day);
  EXPECT_FALSE(priced.columns().instalment);

  const TariffLedger paid =
      LoadTariffLedger(Write("Instalment;Price;From\n80;0,1;2024-01-01\n"));
  EXPECT_FALSE(paid.columns().factor);
  EXPECT_TRUE(paid.columns().price);
  EXPECT_FALSE(paid.columns().per_day);
  EXPECT_TRUE(paid.columns().instalment);
}

TEST_F(TariffLedgerFileTest, ABadFileNamesLineAndColumn) {
  // The two numbers after the message are line and column, both counted from 1; column 0 goes with
  // a complaint about the header as a whole, whose message names no column. A From that is no date
  // is an error only beside figures: "Okt 2024;0,12" fails here, while "Total;see the bill" is
  // skipped as a note above.
  const BadFile cases[] = {
      {"Price;Factor\n2024-01-01;1\n", ":1: no column From", 1, 0},
      {"From;Factor;CalorificValue;ZNumber\n",
       ":1: Factor or CalorificValue and ZNumber, not both", 1, 0},
      {"From;CalorificValue\n", ":1: CalorificValue without ZNumber", 1, 0},
      {"From;ZNumber\n", ":1: ZNumber without CalorificValue", 1, 0},
      {"From;Price\n2024-01-01;0,1;x\n",
       ":2:3: 'x' is in a column without a name", 2, 3},
      {"From;;Price\n2024-01-01;x;1\n",
       ":2:2: 'x' is in a column without a name", 2, 2},
      // Figures beside a From that is no date would price nothing.
      {"From;Price\nOkt 2024;0,12\n", ":2:1: 'Okt 2024' is not a date", 2, 1},
      {"Price;From\n0,12;Total\n", ":2:2: 'Total' is not a date", 2, 2},
      {"From;Price\n;0,2\n", ":2:1: no From beside the figures", 2, 1},
      {"From;Price\n31.09.2024;0,12\n", ":2:1: '31.09.2024' is not a date", 2,
       1},
  };
  ExpectBadFiles(cases,
                 [](const std::string& path) { LoadTariffLedger(path); });
}

// A factor, price or charge beyond 10^6 made "INF" of the costs and the
// totals.
TEST_F(TariffLedgerFileTest, AValueNoTariffHasNamesItsPlace) {
  // 1e309 and -1e309 overflow a double, yet must be told as too large and as negative, not as
  // unreadable. The z-number is bounded by itself, before any product, so the error can name its
  // own column 3.
  const BadFile cases[] = {
      {"From;Price\n2024-01-01;1e308\n", ":2:2: '1e308' is more than 1000000",
       2, 2},
      {"From;Factor\n2024-01-01;1e309\n", ":2:2: '1e309' is more than 1000000",
       2, 2},
      {"From;PerDay\n2024-01-01;-1e309\n", ":2:2: '-1e309' is negative", 2, 2},
      {"From;Instalment\n2024-01-01;1000000,01\n",
       ":2:2: '1000000,01' is more than 1000000", 2, 2},
      {"From;CalorificValue;ZNumber\n2024-01-01;11;2E6\n",
       ":2:3: '2E6' is more than 1000000", 2, 3},
  };
  ExpectBadFiles(cases,
                 [](const std::string& path) { LoadTariffLedger(path); });

  // The bounds themselves are tariffs.
  const TariffLedger ledger =
      LoadTariffLedger(Write("From;Factor;Price;PerDay;Instalment\n"
                             "2024-01-01;1000000;1e6;0;1000000,0\n"));
  ASSERT_EQ(ledger.rows().size(), 1u);
  // The factor is optional; comparing it directly with 1e6 also fails if it is empty.
  EXPECT_EQ(ledger.rows()[0].factor, 1e6);
  EXPECT_EQ(ledger.rows()[0].price, 1e6);
  EXPECT_EQ(ledger.rows()[0].instalment, 1e6);
}

// A price typed in cents or a year's standing charge typed as a day's is
// told on the row that sets it, not on each that keeps it.
TEST_F(TariffLedgerFileTest, NotesAPriceOrChargeInAnotherUnit) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> notes;
  };
  // What counts as likely depends on the factor: with one, the price is per kWh and 11,89 is
  // noted; without one it is per unit of reading, where 20 passes and 120,5 is noted. A charge of
  // 10 per day passes and 10,01 does not. Rows that merely keep a noted value, such as 2024-11-01
  // and 2024-02-01 in the last case, add no note.
  const Case cases[] = {
      {"likely prices and charges",
       "From;Factor;Price;PerDay\n2024-01-01;10;2;10\n",
       {}},
      {"a price per kWh in cents",
       "From;Factor;Price\n2024-01-01;10;0,12\n01.10.2024;;11,89\n"
       "2024-11-01;11;\n",
       {"tariff from 2024-10-01: 11.89 per kWh: a price in cents?"}},
      {"a price per unit of reading in cents",
       "From;Price\n2024-01-01;20\n2024-02-01;120,5\n",
       {"tariff from 2024-02-01: 120.5 per unit of reading: a price in "
        "cents?"}},
      {"a year's standing charge per day",
       "From;Price;PerDay\n2024-01-01;0,12;150\n2024-02-01;0,13;\n"
       "2024-03-01;;0,4\n2024-04-01;;10,01\n",
       {"tariff from 2024-01-01: 150 per day: a yearly charge?",
        "tariff from 2024-04-01: 10.01 per day: a yearly charge?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TariffNotes(LoadTariffLedger(Write(c.text))), c.notes);
  }
}

TEST(TariffLedgerTest, FindsTheRowHoldingOnADay) {
  // Given out of order on purpose: the constructor has to sort, or the lookup would miss rows.
  const TariffLedger ledger({{.from = D("2025-01-01"), .price = 3},
                             {.from = D("2024-01-01"), .price = 1},
                             {.from = D("2024-03-15"), .price = 2}});
  struct Case {
    const char* day;
    std::optional<double> price;  // of the row holding; none: no row
  };
  // A row holds from its own day until the day before the next one, so 2024-03-14 still has price
  // 1 and 2024-03-15 has 2. The last row holds without end, and before the first there is none.
  const Case cases[] = {
      {"0001-01-01", std::nullopt},
      {"2023-12-31", std::nullopt},
      {"2024-01-01", 1},
      {"2024-03-14", 1},
      {"2024-03-15", 2},
      {"2024-12-31", 2},
      {"2025-01-01", 3},
      {"9999-12-31", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    const Tariff* tariff = ledger.HoldingOn(D(c.day));
    ASSERT_EQ(tariff != nullptr, c.price.has_value());
    if (tariff != nullptr) {
      EXPECT_EQ(tariff->price, *c.price);
    }
  }
  // An empty ledger answers as a day before the first row does, with a null pointer.
  EXPECT_EQ(TariffLedger().HoldingOn(D("2024-01-01")), nullptr);
}

TEST(TariffLedgerTest, LookupAgreesWithAWalkOverEveryDayOfACentury) {
  // 200 rows at uneven steps over 100 years, against a plain walk.
  std::vector<Tariff> rows;
  Day from = D("2000-01-01");
  for (int i = 0; i < 200; ++i) {
    rows.push_back({.from = from, .price = static_cast<double>(i)});
    // Steps run from 1 to 360 days, for example 1, 98 and 195 for the first three. The 1 added
    // keeps a step from being 0, which would give two rows the same day and make the constructor
    // throw.
    from += std::chrono::days(1 + (i * 97) % 360);
  }
  const TariffLedger ledger(rows);
  const Tariff* walked = nullptr;
  size_t next = 0;
  // Starts two days before the first row, so the walk also covers days without a tariff.
  for (Day day = D("1999-12-30"); day <= D("2100-01-01");
       day += std::chrono::days(1)) {
    while (next < rows.size() && rows[next].from <= day) ++next;
    // next counts the rows begun by this day, so the one holding is at next - 1. The pointer is
    // taken from the ledger's own rows, not the local vector, because the check below compares
    // addresses.
    walked = next == 0 ? nullptr : &ledger.rows()[next - 1];
    ASSERT_EQ(ledger.HoldingOn(day), walked) << DateText(day);
  }
}

// With two rows from one day, neither could be said to hold, so the constructor throws instead of
// picking one by order.
TEST(TariffLedgerTest, RefusesTwoRowsWithOneDay) {
  EXPECT_THROW(TariffLedger({{.from = D("2024-01-01"), .price = 1},
                             {.from = D("2024-01-01"), .price = 2}}),
               std::invalid_argument);
}

}  // namespace
}  // namespace torvalin
