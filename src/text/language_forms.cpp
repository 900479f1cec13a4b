/*
 * Writes numbers, money and dates from one constant table that holds a row of marks, patterns and
 * names for each language. A number is first rounded into plain text with "." and no groups;
 * LocalizeNumberText then adds the groups and swaps the mark, and FormatMoney sets the symbol
 * beside that result. The date functions join the day and year with a name from MonthName, or with
 * two digits. The table's views point to string literals, so the names and codes handed out as
 * views stay valid for the whole run.
 */
#include "text/language_forms.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "platform/ascii.h"
#include "text/decimal_number.h"

namespace torvalin {

namespace {

// CLDR 47's rules for the three languages. The English is CLDR's en-GB
// (d MMM y, the form read across Europe); German and Dutch are de and nl.
// Numbers: #,##0.### with one minimum grouping digit in all three.
struct LanguageForm {
  std::string_view code;
  std::string_view decimal;  // symbols-numberSystem-latn
  std::string_view group;
  // currencyFormats standard: the symbol before or after the amount and
  // what stands between them (nl: "¤\u00A0#,##0.00;¤\u00A0-#,##0.00").
  bool symbol_first;
  // Empty means that the symbol touches the digits, unless it ends in an ASCII letter (see
  // FormatMoney).
  std::string_view symbol_space;
  // dateFormats: en-GB medium "d MMM y", de medium "dd.MM.y", nl short
  // "dd-MM-y"; availableFormats yMMM "MMM y" in all three.
  bool date_month_name;
  std::string_view date_separator;
  std::array<std::string_view, 12> months_abbreviated;
  std::array<std::string_view, 12> months_wide;
  std::array<std::string_view, 7> weekdays_abbreviated;  // Sunday first
  std::array<std::string_view, 7> weekdays_wide;
};

constexpr std::string_view kNoBreakSpace = "\u00A0";

// The rows must stand in the order of Language's enumerators, since FormOf uses the enumerator's
// value as the index.
constexpr LanguageForm kForms[] = {
    {"en",
     ".",
     ",",
     true,
     "",
     true,
     " ",
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sept", "Oct",
      "Nov", "Dec"},
     {"January", "February", "March", "April", "May", "June", "July", "August",
      "September", "October", "November", "December"},
     {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
     {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
      "Saturday"}},
    {"de",
     ",",
     ".",
     false,
     kNoBreakSpace,
     false,
     ".",
     {"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sept.",
      "Okt.", "Nov.", "Dez."},
     {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
      "September", "Oktober", "November", "Dezember"},
     {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."},
     {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag",
      "Samstag"}},
    {"nl",
     ",",
     ".",
     true,
     kNoBreakSpace,
     false,
     "-",
     {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt",
      "nov", "dec"},
     {"januari", "februari", "maart", "april", "mei", "juni", "juli",
      "augustus", "september", "oktober", "november", "december"},
     {"zo", "ma", "di", "wo", "do", "vr", "za"},
     {"zondag", "maandag", "dinsdag", "woensdag", "donderdag", "vrijdag",
      "zaterdag"}},
};

const LanguageForm& FormOf(Language language) {
  return kForms[static_cast<std::size_t>(language)];
}

// The currencies' symbols in CLDR's currencies.json (symbol), where they
// are not the code itself.
struct CurrencySymbol {
  std::string_view code;
  std::array<std::string_view, 3> symbol;  // en-GB, de, nl
};

constexpr CurrencySymbol kSymbols[] = {
    {"EUR", {"€", "€", "€"}},     {"GBP", {"£", "£", "£"}},
    {"USD", {"US$", "$", "US$"}}, {"JPY", {"JP¥", "¥", "JP¥"}},
    {"INR", {"₹", "₹", "₹"}},
};

// The language's value is also the index into an entry's symbols, so these follow the order of
// Language too: USD gives "$" in German and "US$" in the other two. A currency not listed comes
// back as it was passed, its letter case unchanged.
std::string SymbolOf(std::string_view currency, Language language) {
  for (const CurrencySymbol& known : kSymbols) {
    if (EqualsIgnoringAsciiCase(known.code, currency)) {
      return std::string(known.symbol[static_cast<std::size_t>(language)]);
    }
  }
  return std::string(currency);
}

// False for the last byte of "€" or "₹" too, since UTF-8 builds such characters from bytes outside
// ASCII.
bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Keeps only the last two digits: 7 gives "07" and 12 gives "12".
std::string TwoDigits(unsigned value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

}  // namespace

std::string_view LanguageCode(Language language) {
  return FormOf(language).code;
}

std::string_view DecimalMark(Language language) {
  return FormOf(language).decimal;
}

std::optional<Language> LanguageOfCode(std::string_view code) {
  for (const Language language : kLanguages) {
    if (EqualsIgnoringAsciiCase(code, LanguageCode(language))) return language;
  }
  return std::nullopt;
}

std::string LocalizeNumberText(std::string_view text, Language language) {
  const LanguageForm& form = FormOf(language);
  std::string result;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    result += text[at++];
  }
  std::size_t digits_end = at;
  while (digits_end < text.size() && text[digits_end] >= '0' &&
         text[digits_end] <= '9') {
    ++digits_end;
  }
  const bool has_exponent =
      text.find_first_of("eE", digits_end) != std::string_view::npos;
  const std::size_t digits = digits_end - at;
  for (std::size_t i = 0; i < digits; ++i) {
    // A group mark goes before a digit, the first excepted, when the digits from it to the end are
    // a multiple of three: "-1234.5" has 4 integer digits, so at i = 1 three are left and English
    // gives "-1,234.5".
    if (!has_exponent && i > 0 && (digits - i) % 3 == 0) result += form.group;
    result += text[at + i];
  }
  for (std::size_t i = digits_end; i < text.size(); ++i) {
    // The mark is swapped in a text with an exponent as well: "1.5e+20" gives "1,5e+20" in German.
    if (text[i] == '.') {
      result += form.decimal;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string FormatNumber(double value, int decimals, Language language) {
  if (decimals == 2) {
    return LocalizeNumberText(FormatTwoDecimals(value, "."), language);
  }
  const double scale = std::pow(10.0, decimals);
  // Rounded before it is printed, as printf alone would take an exact half to the even digit: 2.5
  // without decimals becomes 3 here, where "%.0f" would write "2".
  double rounded = std::round(value * scale) / scale;
  // -0.04 with one decimal rounds to -0.0, which compares equal to 0, so the assignment drops its
  // sign.
  if (rounded == 0) rounded = 0;  // no "-0"
  std::string text(64, '\0');
  text.resize(static_cast<std::size_t>(
      std::snprintf(text.data(), text.size(), "%.*f", decimals, rounded)));
  return LocalizeNumberText(text, language);
}

std::string CurrencySign(std::string_view currency, Language language) {
  return SymbolOf(currency, language);
}

std::string FormatMoney(double value, std::string_view currency,
                        Language language, int decimals) {
  const LanguageForm& form = FormOf(language);
  const std::string symbol = SymbolOf(currency, language);
  std::string amount = FormatNumber(value, decimals, language);
  if (!form.symbol_first)
    return amount + std::string(form.symbol_space) + symbol;
  // CLDR's currencySpacing: a symbol ending in a letter keeps a space from
  // the digits ("CHF 12.00"); the minus stands where the pattern puts it.
  const std::string_view space = !form.symbol_space.empty() ? form.symbol_space
                                 : IsAsciiLetter(symbol.back())
                                     ? kNoBreakSpace
                                     : std::string_view();
  // English puts the minus before the symbol ("-€5.00"), while Dutch leaves it at the digits ("€
  // -5,00"). The test reads the rounded text and not |value|, so -0.001, written as "0.00", gets
  // no minus.
  if (language == Language::kEnglish && amount.starts_with('-')) {
    return "-" + symbol + std::string(space) + amount.substr(1);
  }
  return symbol + std::string(space) + amount;
}

std::string FormatDate(std::chrono::year_month_day day, Language language) {
  const LanguageForm& form = FormOf(language);
  const std::string year = std::to_string(static_cast<int>(day.year()));
  const unsigned d = static_cast<unsigned>(day.day());
  // Beside a month's name the day has no leading zero ("7 Dec 2026"); the numeric form pads day
  // and month to two digits ("07.12.2026").
  if (form.date_month_name) {
    return std::to_string(d) + std::string(form.date_separator) +
           std::string(MonthName(day.month(), language, true)) +
           std::string(form.date_separator) + year;
  }
  return TwoDigits(d) + std::string(form.date_separator) +
         TwoDigits(static_cast<unsigned>(day.month())) +
         std::string(form.date_separator) + year;
}

std::string FormatDayMonth(std::chrono::year_month_day day, Language language) {
  // availableFormats MMMd: en-GB "d MMM", de "d. MMM", nl "d MMM".
  const std::string_view after_day = language == Language::kGerman ? ". " : " ";
  return std::to_string(static_cast<unsigned>(day.day())) +
         std::string(after_day) +
         std::string(MonthName(day.month(), language, true));
}

std::string FormatMonth(std::chrono::year_month month, Language language) {
  return std::string(MonthName(month.month(), language, true)) + " " +
         std::to_string(static_cast<int>(month.year()));
}

std::string_view MonthName(std::chrono::month month, Language language,
                           bool abbreviated) {
  const LanguageForm& form = FormOf(language);
  // January's 1 becomes 0 and December's 12 becomes 11. Adding 11 instead of subtracting 1 avoids
  // an unsigned wrap, and the remainder keeps the index inside the arrays even for a month that is
  // not ok().
  const std::size_t index = (static_cast<unsigned>(month) + 11) % 12;
  return abbreviated ? form.months_abbreviated[index] : form.months_wide[index];
}

std::string_view WeekdayName(std::chrono::weekday weekday, Language language,
                             bool abbreviated) {
  const LanguageForm& form = FormOf(language);
  // c_encoding counts from Sunday as 0, the order of both arrays; the ISO count, with Sunday as 7,
  // would reach past their end.
  const std::size_t index = weekday.c_encoding();
  return abbreviated ? form.weekdays_abbreviated[index]
                     : form.weekdays_wide[index];
}

}  // namespace torvalin
