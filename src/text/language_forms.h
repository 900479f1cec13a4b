// How the page writes numbers, money and dates in each of its languages:
// a small table of CLDR's rules (version 47) for English, German and
// Dutch, as a library of all of CLDR would be too large for the Windows
// build.
#ifndef TORVALIN_TEXT_LANGUAGE_FORMS_H_
#define TORVALIN_TEXT_LANGUAGE_FORMS_H_

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace torvalin {

enum class Language { kEnglish, kGerman, kDutch };

inline constexpr std::array<Language, 3> kLanguages = {
    Language::kEnglish, Language::kGerman, Language::kDutch};

// "en", "de", "nl": the code of <html lang> and [SERVE] Language.
std::string_view LanguageCode(Language language);

// The language of a code as LanguageCode writes it, in any case; none
// for any other text.
std::optional<Language> LanguageOfCode(std::string_view code);

// The decimal mark: "." or ",".
std::string_view DecimalMark(Language language);

// |value| with |decimals| decimals, rounded half away from zero, its
// thousands grouped: "1,234.56", "1.234,56", "1.234,56".
std::string FormatNumber(double value, int decimals, Language language);

// A number's text as the program writes it ("-1234.5", FormatShortest's)
// with the language's decimal mark and thousands groups; a text with an
// exponent keeps its digits as they are.
std::string LocalizeNumberText(std::string_view text, Language language);

// An amount of the ISO 4217 |currency| with two decimals (or |decimals|),
// the symbol where CLDR gives one, else the code: "€1,234.56", "1.234,56
// €", "€ 1.234,56" (the spaces are no-break spaces, so the amount never
// breaks apart).
std::string FormatMoney(double value, std::string_view currency,
                        Language language, int decimals = 2);

// What FormatMoney writes for |currency|: "€", "US$", "CHF".
std::string CurrencySign(std::string_view currency, Language language);

// A day as the language writes it: "17 Dec 2026", "17.12.2026",
// "17-12-2026".
std::string FormatDate(std::chrono::year_month_day day, Language language);

// A day of a month, its year left to the sentence: "17 Dec", "17. Dez.",
// "17 dec".
std::string FormatDayMonth(std::chrono::year_month_day day, Language language);

// A month of a year: "Dec 2026", "Dez. 2026", "dec 2026".
std::string FormatMonth(std::chrono::year_month month, Language language);

// The names of a month and of a weekday, whole or abbreviated as dates
// write them ("Dec", "Dez.", "dec"; "Thu", "Do.", "do").
std::string_view MonthName(std::chrono::month month, Language language,
                           bool abbreviated);
std::string_view WeekdayName(std::chrono::weekday weekday, Language language,
                             bool abbreviated);

}  // namespace torvalin

#endif  // TORVALIN_TEXT_LANGUAGE_FORMS_H_
