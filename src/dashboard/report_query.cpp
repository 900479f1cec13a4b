/*
 * Turns the texts of a report's query into typed options, or into a 400 refusal that says what
 * does not fit. ParseReportQuery checks the fields in a fixed order and stops at the first misfit.
 * ParsePageRange passes it only the two dates, so the page and the API read dates by one set of
 * rules.
 */
#include "dashboard/report_query.h"

#include <tuple>
#include <utility>

#include "platform/failure_text.h"

namespace torvalin {

namespace {

// Keeps two cases apart: a missing or empty text is false, while an unknown word such as "yes" is
// nullopt, which the caller turns into a refusal.
std::optional<bool> Switch(const std::optional<std::string>& text) {
  if (!text || text->empty() || *text == "0" || *text == "false") return false;
  if (*text == "1" || *text == "true") return true;
  return std::nullopt;
}

}  // namespace

std::variant<ReportOptions, QueryRefusal> ParseReportQuery(
    const ReportQueryTexts& query, ReportOptions defaults) {
  ReportOptions options = std::move(defaults);
  if (query.by) {
    const auto kind = ParsePeriodKind(*query.by);
    if (!kind) {
      return QueryRefusal{
          .status = 400,
          .text = "by must be day, week, month, year or bill, not '" +
                  ShownText(*query.by) + "'"};
    }
    options.by = *kind;
  }
  // The tuples hold pointers, so a parsed date lands directly in options; a date not sent leaves
  // the default there.
  for (auto [name, text, day] : {std::tuple{"from", &query.from, &options.from},
                                 std::tuple{"to", &query.to, &options.to}}) {
    if (!*text) continue;
    *day = ParseDateText(**text);
    if (!*day) {
      return QueryRefusal{
          .status = 400,
          .text = std::string(name) + " needs a date yyyy-mm-dd"};
    }
  }
  if (options.from && options.to && *options.from > *options.to) {
    return QueryRefusal{.status = 400, .text = "from lies after to"};
  }
  const auto compare = Switch(query.compare);
  const auto forecast = Switch(query.forecast);
  if (!compare || !forecast) {
    return QueryRefusal{.status = 400,
                        .text = "compare and forecast take 1 or 0"};
  }
  // Set even when the query lacks them: an absent switch replaces a default of true with false.
  options.compare = *compare;
  options.forecast = *forecast;
  return options;
}

std::variant<PeriodKind, QueryRefusal> ParsePageQuery(
    const std::optional<std::string>& by) {
  if (!by) return PeriodKind::kMonth;
  const auto kind = ParsePeriodKind(*by);
  if (!kind) {
    return QueryRefusal{.status = 400,
                        .text = "by must be day, week, month, year or bill"};
  }
  return *kind;
}

std::variant<PageRange, QueryRefusal> ParsePageRange(
    const std::optional<std::string>& from,
    const std::optional<std::string>& to) {
  const auto given = [](const std::optional<std::string>& text) {
    return text && !text->empty() ? text : std::nullopt;
  };
  // compare and forecast stay unset and read as false, so only the dates can bring a refusal here.
  const auto options = ParseReportQuery(
      ReportQueryTexts{.from = given(from), .to = given(to)}, ReportOptions{});
  if (const auto* refusal = std::get_if<QueryRefusal>(&options)) {
    return *refusal;
  }
  const auto& read = std::get<ReportOptions>(options);
  return PageRange{.from = read.from, .to = read.to};
}

}  // namespace torvalin
