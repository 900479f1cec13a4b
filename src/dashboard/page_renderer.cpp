#include "dashboard/page_renderer.h"

#include <cmath>
#include <stdexcept>
#include <variant>

#include "dashboard/translations.h"
#include "report/report_columns.h"
#include "report/use_chart.h"
#include "text/decimal_number.h"
#include "text/language_forms.h"
#include "text/markup_escape.h"

namespace torvalin {

namespace {

std::string_view TabName(PeriodKind kind, Language language) {
  switch (kind) {
    case PeriodKind::kDay:
      return Tr(language, "Day");
    case PeriodKind::kWeek:
      return Tr(language, "Week");
    case PeriodKind::kMonth:
      return Tr(language, "Month");
    case PeriodKind::kYear:
      return Tr(language, "Year");
    case PeriodKind::kBill:
      break;
  }
  return Tr(language, "Bill");
}

std::string Amount(const std::optional<double>& value, Language language) {
  if (!value || !std::isfinite(*value)) return "–";
  return HtmlEscape(FormatNumber(*value, 2, language));
}

// A day as the language writes it, in a <time> that keeps the date.
std::string TimeOf(Day day, Language language) {
  return "<time datetime=\"" + DateText(day) + "\">" +
         HtmlEscape(FormatDate(std::chrono::year_month_day(day), language)) +
         "</time>";
}

// A period's name on the page: days and months as the language writes
// them, weeks, years and billing years as the report names them.
std::string PeriodLabel(const PeriodUse& period, PeriodKind by,
                        Language language) {
  const std::chrono::year_month_day start(period.start);
  switch (by) {
    case PeriodKind::kDay:
      return HtmlEscape(FormatDate(start, language));
    case PeriodKind::kMonth:
      return HtmlEscape(FormatMonth(start.year() / start.month(), language));
    case PeriodKind::kWeek:
    case PeriodKind::kYear:
    case PeriodKind::kBill:
      break;
  }
  return HtmlEscape(period.name);
}

// The month the forecast is of, as the month tab names it.
std::string ForecastPeriod(const Overview& overview, Language language) {
  const UseReport& months = overview.tabs[TabIndex(PeriodKind::kMonth)];
  if (months.periods.empty() ||
      months.periods.back().name != overview.forecast_period) {
    return HtmlEscape(overview.forecast_period);
  }
  return PeriodLabel(months.periods.back(), PeriodKind::kMonth, language);
}

std::string Tabs(PeriodKind by, Language language) {
  std::string html = "<nav id=\"tabs\" aria-label=\"" +
                     HtmlEscape(Tr(language, "Periods")) + "\">";
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    const std::string name(PeriodKindName(kTabs[i]));
    html += "<a data-by=\"" + name + "\" href=\"/?by=" + name + "\"";
    if (kTabs[i] == by) html += " aria-current=\"page\"";
    html += ">" + HtmlEscape(TabName(kTabs[i], language)) + "</a>";
  }
  return html + "</nav>\n";
}

// "use 159.01 · 1688.84 kWh · cost 176.91", each figure kept with its
// label on one line.
void Figures(std::string& html, const UseFigures& figures,
             const Overview& overview, Language language) {
  html += "<dd><span class=\"use\">" + HtmlEscape(Tr(language, "use")) +
          " <b>" + Amount(figures.use, language) + "</b></span>";
  if (overview.has_energy) {
    html += " · <span class=\"energy\"><b>" + Amount(figures.energy, language) +
            "</b> kWh</span>";
  }
  if (overview.has_cost) {
    html += " · <span class=\"cost\">" + HtmlEscape(Tr(language, "cost")) +
            " <b>" + Amount(figures.cost, language) + "</b></span>";
  }
  html += "</dd>";
}

std::string Summary(const Overview& overview, Language language) {
  std::string html = "<section id=\"summary\"><h2>" +
                     HtmlEscape(Tr(language, "Readings")) + "</h2>\n";
  if (!overview.stale.empty()) {
    html += "<p id=\"stale\" class=\"banner\" role=\"alert\">" +
            HtmlEscape(overview.stale) + "</p>\n";
  }
  if (!overview.last_reading) {
    return html + "<p>" + HtmlEscape(Tr(language, "No readings yet.")) +
           "</p></section>\n";
  }
  // One day or many: the plural forms of all three languages.
  const std::string_view last_reading =
      overview.days_since_reading == 1
          ? Tr(language,
               "Last reading {reading} on {date}, {days} day since the "
               "device last gave a good value.")
          : Tr(language,
               "Last reading {reading} on {date}, {days} days since the "
               "device last gave a good value.");
  html +=
      "<p class=\"last-reading\">" +
      FilledIn(
          HtmlEscape(last_reading),
          {{"reading",
            "<strong>" +
                HtmlEscape(LocalizeNumberText(
                    FormatShortest(overview.last_reading->value), language)) +
                "</strong>"},
           {"date", TimeOf(overview.last_reading->day, language)},
           {"days", std::to_string(overview.days_since_reading)}}) +
      "</p>\n";
  if (overview.last_reading_check) {
    html +=
        "<p class=\"misread\">" +
        FilledIn(
            HtmlEscape(Tr(language, "The last reading looks misread ({why}).")),
            {{"why", HtmlEscape(MisreadNote(*overview.last_reading_check,
                                            DecimalMark(language)))}}) +
        "</p>\n";
  }
  html += "<div class=\"spans\">";
  for (const RangeFigures& range : overview.ranges) {
    html += "<dl class=\"span\"><dt>" + HtmlEscape(Tr(language, range.name)) +
            " <small>" +
            FilledIn(HtmlEscape(Tr(language, "{first} to {last}")),
                     {{"first", TimeOf(range.first, language)},
                      {"last", TimeOf(range.last, language)}}) +
            "</small></dt>";
    Figures(html, range.now, overview, language);
    html += "<dt class=\"before\">" +
            HtmlEscape(Tr(language, "The year before")) + "</dt>";
    if (range.year_before) {
      Figures(html, *range.year_before, overview, language);
    } else {
      html += "<dd>–</dd>";
    }
    html += "</dl>";
  }
  html += "</div>\n";
  if (overview.forecast) {
    html += "<p class=\"forecast\">" +
            FilledIn(HtmlEscape(Tr(language, "Forecast for {period}: {use}")),
                     {{"period", ForecastPeriod(overview, language)},
                      {"use", Amount(overview.forecast->use, language)}});
    if (overview.forecast->cost) {
      html += FilledIn(HtmlEscape(Tr(language, ", cost {cost}")),
                       {{"cost", Amount(overview.forecast->cost, language)}});
    }
    html += "</p>\n";
  }
  return html + "</section>\n";
}

std::string Chart(const UseReport& use, std::string_view subtitle,
                  Language language) {
  std::string html = "<figure id=\"chart\">";
  try {
    std::string svg = UseChartSvg(
        use, {std::string(subtitle), std::string(DecimalMark(language))});
    // Inline in HTML the XML declaration has no place.
    if (svg.starts_with("<?xml")) svg.erase(0, svg.find('\n') + 1);
    html += svg;
  } catch (const std::length_error&) {
    html += "<p>" + HtmlEscape(Tr(language, "Too many periods for a chart.")) +
            "</p>";
  }
  html += "<figcaption id=\"chart-detail\" aria-live=\"polite\"></figcaption>";
  return html + "</figure>\n";
}

// The cells of |period|'s row in the columns the page has: its name as
// the row's header, then its figures; the total leaves blank what only
// periods have.
std::string Row(const PeriodUse& period, const UseReport& use,
                Language language, bool is_total) {
  std::string html;
  for (const ReportColumn& column : ReportColumns()) {
    if (column.page_label.empty() || !column.shown(use)) continue;
    const ColumnValue value = column.value(period);
    if (std::holds_alternative<std::string_view>(value)) {
      // The period's name as the report gives it stays on the row.
      html += is_total ? "<th scope=\"row\">" +
                             HtmlEscape(Tr(language, "Total")) + "</th>"
                       : "<th scope=\"row\" data-period=\"" +
                             HtmlEscape(period.name) + "\">" +
                             PeriodLabel(period, use.by, language) + "</th>";
    } else if (is_total && column.of_periods_only) {
      html += "<td></td>";
    } else if (const auto* count = std::get_if<long long>(&value)) {
      html += "<td>" + std::to_string(*count) +
              std::string(column.page_suffix) + "</td>";
    } else {
      const auto& amount = std::get<std::optional<double>>(value);
      html += "<td>" + Amount(amount, language) +
              (amount ? std::string(column.page_suffix) : std::string()) +
              "</td>";
    }
  }
  return html;
}

// The periods in the report's order; |from| (the tab's first day) lets a
// reader ask the report for the same periods.
std::string Table(const UseReport& use, const std::optional<Day>& from,
                  Language language) {
  std::string html = "<div class=\"table-wrap\"><table id=\"periods\"";
  if (from) html += " data-from=\"" + DateText(*from) + "\"";
  html += "><thead><tr>";
  for (const ReportColumn& column : ReportColumns()) {
    if (column.page_label.empty() || !column.shown(use)) continue;
    html += "<th scope=\"col\">" + HtmlEscape(Tr(language, column.page_label)) +
            "</th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  for (const PeriodUse& period : use.periods) {
    html += "<tr>" + Row(period, use, language, /*is_total=*/false) + "</tr>\n";
  }
  return html + "</tbody>\n<tfoot><tr>" +
         Row(use.total, use, language, /*is_total=*/true) +
         "</tr></tfoot></table></div>\n";
}

}  // namespace

std::string RenderFigures(const Overview& overview, PeriodKind by,
                          std::string_view subtitle, Language language) {
  const UseReport& use = overview.tabs[TabIndex(by)];
  return "<div id=\"figures\">" + Tabs(by, language) +
         Summary(overview, language) + Chart(use, subtitle, language) +
         Table(use, overview.tab_from[TabIndex(by)], language) + "</div>\n";
}

std::string RenderFailure(PeriodKind by, std::string_view failure,
                          Language language) {
  return "<div id=\"figures\">" + Tabs(by, language) +
         "<section id=\"summary\"><h2>" + HtmlEscape(Tr(language, "Readings")) +
         "</h2><p class=\"failure\">" + HtmlEscape(failure) +
         "</p></section>\n</div>\n";
}

std::string RenderPage(std::string_view figures,
                       const CollectionView& collection,
                       std::string_view csrf_token, Language language) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"" + std::string(LanguageCode(language)) +
      "\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\"><title>Torvalin</title>"
      "<link rel=\"stylesheet\" href=\"/app.css\">"
      "<link rel=\"icon\" href=\"/favicon.svg\" type=\"image/svg+xml\">"
      "<script src=\"/app.js\" defer></script></head>\n"
      "<body><header><h1>Torvalin</h1><p>" +
      HtmlEscape(Tr(language, "Gas use")) + "</p></header>\n<main>\n";
  html += figures;
  html += "<section id=\"last-collection\"><h2>" +
          HtmlEscape(Tr(language, "Last collection")) +
          "</h2>\n<p "
          "id=\"collect-outcome\" data-running=\"" +
          HtmlEscape(Tr(language, "A collection is running.")) + "\">";
  if (collection.running) {
    html += HtmlEscape(Tr(language, "A collection is running."));
  } else if (collection.ever_run) {
    html += HtmlEscape(collection.outcome);
  } else {
    html += HtmlEscape(Tr(language, "No collection since the server started."));
  }
  html += "</p>\n<pre id=\"collect-log\">";
  for (const std::string& line : collection.lines) {
    html += HtmlEscape(line) + "\n";
  }
  html +=
      "</pre>\n<form id=\"collect\" method=\"post\" action=\"/collect\">"
      "<input type=\"hidden\" name=\"csrf\" value=\"" +
      HtmlEscape(csrf_token) + "\"><button type=\"submit\">" +
      HtmlEscape(Tr(language, "Collect now")) +
      "</button></form>\n"
      "</section>\n</main></body></html>\n";
  return html;
}

}  // namespace torvalin
