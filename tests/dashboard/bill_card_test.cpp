// The page's bill card: the open billing year's figures, which are the
// report's, and the settlement said in words. Every expected figure is
// worked out by hand from the readings and the ledger.
#include "dashboard/bill_card.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dashboard/overview.h"
#include "dashboard/page_renderer.h"
#include "report/tariff_ledger.h"
#include "support/reading_lines.h"

namespace torvalin {
namespace {

using testing::D;

// In whole units of the currency, as each language writes a sum of money.
TEST(BillCard, SaysTheSettlementInWholeUnits) {
  constexpr Language kEn = Language::kEnglish;
  struct Case {
    double balance;
    const char* currency;
    Language language;
    const char* words;
  };
  // The sign picks the words and the amount is shown without it: below zero is a refund, above
  // zero a back-payment. Halves round away from zero, so 0.5 gives 1 and -1234.5 gives 1,235,
  // while -0.49 rounds to nothing and counts as settled.
  const Case cases[] = {
      {-346.6, "EUR", kEn, "a refund of about €347"},
      {120.4, "EUR", kEn, "a back-payment of about €120"},
      {0.5, "GBP", kEn, "a back-payment of about £1"},
      {-1234.5, "EUR", kEn, "a refund of about €1,235"},
      {-0.49, "EUR", kEn, "neither a refund nor a back-payment"},
      {0, "EUR", kEn, "neither a refund nor a back-payment"},
      {-1234.5, "EUR", Language::kGerman,
       "eine Erstattung von etwa 1.235\u00A0€"},
      {120.4, "CHF", Language::kDutch,
       "een bijbetaling van ongeveer CHF\u00A0120"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettlementWords(c.balance, c.currency, c.language), c.words)
        << c.balance;
  }
}

// Readings rising 10 a day from |first| to |last|.
std::vector<Reading> Daily(const char* first, const char* last) {
  std::vector<Reading> readings;
  // Both ends are included. The counter stands at 0 on 2024-08-31 whatever |first| is, so a series
  // begun on 2024-10-15 starts at 450, and 2025-03-15 reads 1960.
  for (Day day = D(first); day <= D(last); day += std::chrono::days(1)) {
    readings.push_back({day, 10.0 * (day - D("2024-08-31")).count()});
  }
  return readings;
}

TariffLedger Ledger(const std::vector<std::string>& lines) {
  // The reader gets its lines through AddLine, the header first; the name is only passed along,
  // and Finish comes after the last line.
  TariffLedgerReader reader("Tariffs.csv");
  for (const std::string& line : lines) reader.AddLine(line);
  return reader.Finish();
}

ReportOptions BillOptions(const std::vector<std::string>& ledger) {
  ReportOptions options;
  // The year starts on 1 September, so the reading of 31 August, 0, is the base from which its
  // first day is counted.
  options.billing_start = std::chrono::September / 1;
  options.tariffs = Ledger(ledger);
  return options;
}

// Prices have a decimal comma. The empty price in the second row leaves 0,1 in force, and only the
// instalment rises to 60; the cost expected for the whole year, 365, relies on this.
const std::vector<std::string> kInstalments = {
    "From;Price;Instalment", "2024-09-01;0,1;50", "2025-01-01;;60"};

TEST(BillCard, ShowsTheOpenBillingYearSoFarAndAtItsEnd) {
  // 196 days of 10 at 0.1 up to 2025-03-15; 50 due on the first of each
  // month up to December, 60 from January on; the 169 days left forecast
  // at 10 a day, so 365 in the year against 680 of instalments.
  const Overview overview =
      BuildOverview(Daily("2024-08-31", "2025-03-15"),
                    BillOptions(kInstalments), D("2025-03-16"));
  const std::optional<BillCard> card =
      BillCardOf(overview.tabs[TabIndex(PeriodKind::kBill)]);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->first, D("2024-09-01"));
  EXPECT_EQ(card->until, D("2025-03-15"));
  EXPECT_EQ(card->year_last, D("2025-08-31"));
  ASSERT_TRUE(card->cost);
  // The counter has risen by 1960 since 31 August, which costs 196 at 0.1.
  EXPECT_NEAR(*card->cost, 196, 1e-9);
  EXPECT_NEAR(card->paid, 4 * 50 + 3 * 60, 1e-9);
  EXPECT_EQ(card->instalments, 7);
  ASSERT_TRUE(card->balance);
  // The balance is cost less instalments, so the -184 here means that more was paid than used.
  EXPECT_NEAR(*card->balance, 196 - 380, 1e-9);
  ASSERT_TRUE(card->expected);
  // Each of these is optional by itself, so all are checked before they are dereferenced below.
  ASSERT_TRUE(card->expected->cost && card->expected->paid &&
              card->expected->balance);
  EXPECT_NEAR(*card->expected->cost, 365, 1e-9);
  // The instalments still to come count in full: four of 50 and eight of 60 make 680, against 380
  // paid so far.
  EXPECT_NEAR(*card->expected->paid, 4 * 50 + 8 * 60, 1e-9);
  EXPECT_EQ(card->expected->instalments, 12);
  EXPECT_NEAR(*card->expected->balance, 365 - 680, 1e-9);

  // The month is the period asked for, yet the bill card must be in the page all the same. The
  // card's sums carry two decimals, while the settlement line gives whole units, and the
  // apostrophe in "year's" is expected in its escaped form.
  const std::string html = RenderFigures(overview, PeriodKind::kMonth,
                                         "Values.csv", Language::kEnglish);
  for (const char* part : {
           "<dl class=\"span bill\" id=\"bill\"><dt>The bill <small>billing "
           "year from 1 Sept 2024, so far to 15 Mar</small></dt>",
           "cost so far <b data-figure=\"cost\">€196.00</b>",
           "paid so far <b data-figure=\"paid\">€380.00</b> (7 instalments)",
           "balance now <b data-figure=\"balance\">-€184.00</b>",
           "At the year&#39;s end, 31 Aug 2025",
           "expected cost <b data-figure=\"expected-cost\">€365.00</b>",
           "all instalments <b data-figure=\"instalments-due\">€680.00</b> (12 "
           "instalments)",
           "balance <b data-figure=\"expected-balance\">-€315.00</b>",
           "<dd class=\"settlement\">Expected: a refund of about "
           "€315.</dd>",
       }) {
    // Each part is looked for on its own, so their order in the page is not checked; the whole
    // page is printed on a failure to show what stands there instead.
    EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
  }
}

TEST(BillCard, IsLeftOutOrTellsWhyItHasNoBalance) {
  struct Case {
    const char* what;
    const char* first_reading;
    const char* last_reading;
    std::vector<std::string> ledger;
    bool card;
    std::vector<std::string> parts;  // of the card
  };
  // An open year with instalments keeps its card even when no balance can be given; the dashes and
  // the reason then take the place of the figures. Without instalments there is no card, nor once
  // the readings reach 31 August 2025, the last day of the year.
  const Case cases[] = {
      {"a year begun before the readings: the instalments of September and "
       "October stand against no cost",
       "2024-10-15",
       "2025-03-15",
       kInstalments,
       true,
       {"balance now <b data-figure=\"balance\">–</b>",
        "balance <b data-figure=\"expected-balance\">–</b>",
        "<dd class=\"settlement\">No balance: the readings begin on 15 Oct "
        "2024, after the year&#39;s first day.</dd>"}},
      {"no instalments in the ledger",
       "2024-08-31",
       "2025-03-15",
       {"From;Price", "2024-09-01;0,1"},
       false,
       {}},
      {"the billing year closed on its last day",
       "2024-08-31",
       "2025-08-31",
       kInstalments,
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Today is the day of the last reading here, not the day after it as in the test above.
    const Overview overview =
        BuildOverview(Daily(c.first_reading, c.last_reading),
                      BillOptions(c.ledger), D(c.last_reading));
    const std::string html = RenderFigures(overview, PeriodKind::kBill,
                                           "Values.csv", Language::kEnglish);
    // Compared with the flag and not just searched for, so a card that appears where none belongs
    // fails as well.
    EXPECT_EQ(html.find("id=\"bill\"") != std::string::npos, c.card);
    for (const std::string& part : c.parts) {
      EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
    }
    // A card without a balance must not foretell a settlement. The search heeds letter case, so
    // the "expected cost" label of the card does not match it.
    if (c.card) {
      EXPECT_EQ(html.find("Expected:"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace torvalin
