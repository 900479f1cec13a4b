/*
 * Checks how numbers, money, dates and the names of months and weekdays are written in English,
 * German and Dutch, and how language codes are read. Apart from the codes, each test walks a table
 * whose rows hold an input, a language and the expected text. Functions that must agree share a
 * row: LocalizeNumberText and FormatNumber are held to one text, and what CurrencySign gives must
 * occur in the amount FormatMoney writes.
 */
#include "text/language_forms.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace torvalin {
namespace {

using std::chrono::year;
using std::chrono::year_month;
using std::chrono::year_month_day;

constexpr Language kEn = Language::kEnglish;
constexpr Language kDe = Language::kGerman;
constexpr Language kNl = Language::kDutch;

// The spaces of CLDR's money patterns are no-break spaces.
#define NBSP "\u00A0"

// Each case checked by hand against CLDR 47's numbers.json and
// currencies.json of en-GB, de and nl.
TEST(LanguageFormsTest, NumbersAndMoneyAreWrittenAsEachLanguageDoes) {
  struct Case {
    double value;
    Language language;
    const char* number;  // two decimals
    const char* euros;
  };
  // The minus stands before the euro sign in English but between sign and digits in Dutch. 999.995
  // rounds up to 1,000.00, so the groups have to be counted after rounding, when the fourth digit
  // exists. -0.004 rounds to zero and loses its minus in both texts.
  const Case cases[] = {
      {1234.56, kEn, "1,234.56", "€1,234.56"},
      {1234.56, kDe, "1.234,56", "1.234,56" NBSP "€"},
      {1234.56, kNl, "1.234,56", "€" NBSP "1.234,56"},
      {-1234.56, kEn, "-1,234.56", "-€1,234.56"},
      {-1234.56, kDe, "-1.234,56", "-1.234,56" NBSP "€"},
      {-1234.56, kNl, "-1.234,56", "€" NBSP "-1.234,56"},
      {1234567.891, kDe, "1.234.567,89", "1.234.567,89" NBSP "€"},
      {999.995, kEn, "1,000.00", "€1,000.00"},
      {12.5, kNl, "12,50", "€" NBSP "12,50"},
      {-0.004, kDe, "0,00", "0,00" NBSP "€"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(FormatNumber(c.value, 2, c.language), c.number);
    EXPECT_EQ(FormatMoney(c.value, "EUR", c.language), c.euros);
  }
}

TEST(LanguageFormsTest, OtherCurrenciesTakeTheirSymbolOrCode) {
  struct Case {
    const char* currency;
    Language language;
    const char* text;
  };
  // The symbol depends on the language as well as the currency: USD is US$ in English and Dutch
  // but $ in German. CHF is written with its code, which in English is set off by a no-break space
  // where a symbol such as £ is not. The code is taken in lower case too, and without a decimals
  // argument even JPY gets two decimals.
  const Case cases[] = {
      {"GBP", kEn, "£5.00"},           {"USD", kEn, "US$5.00"},
      {"USD", kDe, "5,00" NBSP "$"},   {"USD", kNl, "US$" NBSP "5,00"},
      {"CHF", kEn, "CHF" NBSP "5.00"}, {"CHF", kDe, "5,00" NBSP "CHF"},
      {"eur", kDe, "5,00" NBSP "€"},   {"JPY", kDe, "5,00" NBSP "¥"},
      {"JPY", kNl, "JP¥" NBSP "5,00"}, {"INR", kEn, "₹5.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatMoney(5, c.currency, c.language), c.text) << c.currency;
    // The sign is what the amount is written with.
    EXPECT_NE(std::string(c.text).find(CurrencySign(c.currency, c.language)),
              std::string::npos)
        << c.currency;
  }
}

// A sum in whole units, as a sentence rounds it: "about €347".
TEST(LanguageFormsTest, MoneyTakesFewerDecimalsWhereASentenceRoundsIt) {
  struct Case {
    double value;
    Language language;
    const char* text;
  };
  // Rounding to whole units leaves no decimal mark behind, but the groups stay: 1234.4 becomes
  // 1.234 in German, where the point separates thousands.
  const Case cases[] = {
      {346.6, kEn, "€347"},
      {1234.4, kDe, "1.234" NBSP "€"},
      {119.5, kNl, "€" NBSP "120"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatMoney(c.value, "EUR", c.language, 0), c.text) << c.value;
  }
}

TEST(LanguageFormsTest, NumberTextsGainGroupsAndTheDecimalMark) {
  struct Case {
    const char* text;
    Language language;
    int decimals;  // for FormatNumber of the same value; -1: none
    const char* localized;
  };
  // LocalizeNumberText keeps the digits of its text and changes only the marks, so 0.3333 keeps
  // four decimals. A text with an exponent comes through unchanged; its -1 leaves out the
  // comparison with FormatNumber.
  const Case cases[] = {
      {"124036.35", kDe, 2, "124.036,35"},
      {"124036.35", kEn, 2, "124,036.35"},
      {"-1000", kNl, 0, "-1.000"},
      {"999", kDe, 0, "999"},
      {"0.3333", kNl, 4, "0,3333"},
      {"12345678.5", kEn, 1, "12,345,678.5"},
      {"1e+20", kDe, -1, "1e+20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LocalizeNumberText(c.text, c.language), c.localized);
    if (c.decimals >= 0) {
      // The same value taken through a double must give the same text, so that the two ways of
      // writing a number can't drift apart. std::stod follows the C locale, so these texts need
      // one whose decimal mark is the point.
      EXPECT_EQ(FormatNumber(std::stod(c.text), c.decimals, c.language),
                c.localized);
    }
  }
}

// Checked by hand against CLDR 47's ca-gregorian.json: en-GB's medium
// date, de's medium, nl's short; yMMM; the abbreviated and wide names.
TEST(LanguageFormsTest, DatesMonthsAndWeekdaysAreWrittenAsEachLanguageDoes) {
  struct Case {
    year_month_day day;
    Language language;
    const char* date;
    const char* month;
    const char* weekday;       // abbreviated
    const char* weekday_wide;  // and whole
    const char* month_wide;
    const char* day_month;  // availableFormats MMMd
  };
  // A day and month of one digit show the padding: 2 March is 02.03.2025 in German and 02-03-2025
  // in Dutch, but 2 Mar 2025 in English. September and March show that short names aren't simply
  // the first three letters: Sept in English, mrt in Dutch, and März whole in German.
  const Case cases[] = {
      {year(2026) / 12 / 17, kEn, "17 Dec 2026", "Dec 2026", "Thu", "Thursday",
       "December", "17 Dec"},
      {year(2026) / 12 / 17, kDe, "17.12.2026", "Dez. 2026", "Do.",
       "Donnerstag", "Dezember", "17. Dez."},
      {year(2026) / 12 / 17, kNl, "17-12-2026", "dec 2026", "do", "donderdag",
       "december", "17 dec"},
      {year(2025) / 3 / 2, kEn, "2 Mar 2025", "Mar 2025", "Sun", "Sunday",
       "March", "2 Mar"},
      {year(2025) / 3 / 2, kDe, "02.03.2025", "März 2025", "So.", "Sonntag",
       "März", "2. März"},
      {year(2025) / 3 / 2, kNl, "02-03-2025", "mrt 2025", "zo", "zondag",
       "maart", "2 mrt"},
      {year(2024) / 9 / 30, kEn, "30 Sept 2024", "Sept 2024", "Mon", "Monday",
       "September", "30 Sept"},
      {year(2024) / 9 / 30, kNl, "30-09-2024", "sep 2024", "ma", "maandag",
       "september", "30 sep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    // Worked out from the date, so the expected names also have to fit the calendar: 17 December
    // 2026 is a Thursday.
    const std::chrono::weekday weekday{std::chrono::sys_days(c.day)};
    EXPECT_EQ(FormatDate(c.day, c.language), c.date);
    EXPECT_EQ(FormatMonth(year_month(c.day.year(), c.day.month()), c.language),
              c.month);
    // The last argument chooses between the abbreviated name (true) and the whole one (false).
    EXPECT_EQ(WeekdayName(weekday, c.language, true), c.weekday);
    EXPECT_EQ(WeekdayName(weekday, c.language, false), c.weekday_wide);
    EXPECT_EQ(MonthName(c.day.month(), c.language, false), c.month_wide);
    EXPECT_EQ(FormatDayMonth(c.day, c.language), c.day_month);
  }
}

TEST(LanguageFormsTest, CodesNameTheirLanguageInAnyCase) {
  // Each language must survive the way to its code and back, so one added to kLanguages is covered
  // here without a new row.
  for (const Language language : kLanguages) {
    EXPECT_EQ(LanguageOfCode(LanguageCode(language)), language);
  }
  EXPECT_EQ(LanguageOfCode("DE"), kDe);
  EXPECT_EQ(LanguageOfCode("Nl"), kNl);
  // Only a whole code counts: a code with a region, a language's name and a single letter all give
  // nothing.
  for (const char* other : {"", "fr", "de-AT", "english", "e"}) {
    EXPECT_FALSE(LanguageOfCode(other)) << other;
  }
}

}  // namespace
}  // namespace torvalin
