// What the query of a report's route asks for: `by`, `from`, `to`,
// `compare` and `forecast` of /api/report and `by`, `from` and `to` of the
// page, read as a
// pure function of the query's texts, with the refusal that answers a
// query that does not fit.
#ifndef TORVALIN_DASHBOARD_REPORT_QUERY_H_
#define TORVALIN_DASHBOARD_REPORT_QUERY_H_

#include <optional>
#include <string>
#include <variant>

#include "calendar/calendar.h"
#include "report/use_report.h"

namespace torvalin {

// The query's parameters as the request has them, decoded; nullopt for
// one that is not there.
struct ReportQueryTexts {
  std::optional<std::string> by = std::nullopt;
  std::optional<std::string> from = std::nullopt;
  std::optional<std::string> to = std::nullopt;
  std::optional<std::string> compare = std::nullopt;
  std::optional<std::string> forecast = std::nullopt;
};

// The answer to a query that does not fit: its status and its text.
struct QueryRefusal {
  int status = 400;
  std::string text;
};

// |defaults| with what the query of /api/report sets: `by` a period's
// name, `from` and `to` dates yyyy-mm-dd with `from` not after `to`,
// `compare` and `forecast` 1, true, 0, false or empty. Otherwise the
// refusal, of the first that does not fit in that order.
std::variant<ReportOptions, QueryRefusal> ParseReportQuery(
    const ReportQueryTexts& query, ReportOptions defaults);

// The page's tab: its `by`, a month without one.
std::variant<PeriodKind, QueryRefusal> ParsePageQuery(
    const std::optional<std::string>& by);

// The days the page's tab shows, as its `from` and `to` ask.
struct PageRange {
  std::optional<Day> from;
  std::optional<Day> to;
};

// The page's `from` and `to`, read as ParseReportQuery reads them, with
// its refusals; an empty one (the form's field left blank) is none.
std::variant<PageRange, QueryRefusal> ParsePageRange(
    const std::optional<std::string>& from,
    const std::optional<std::string>& to);

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_REPORT_QUERY_H_
