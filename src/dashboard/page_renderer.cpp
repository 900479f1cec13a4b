#include "dashboard/page_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <variant>

#include "dashboard/bill_card.h"
#include "dashboard/translations.h"
#include "readings/event_rows.h"
#include "report/report_columns.h"
#include "report/report_units.h"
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

// A figure and its unit after it, as all three languages write them
// ("159,01 m³"), "–" for none.
std::string WithUnit(const std::optional<double>& value, std::string_view unit,
                     Language language) {
  if (!value || !std::isfinite(*value)) return "–";
  return HtmlEscape(FormatNumber(*value, 2, language) + " " +
                    std::string(unit));
}

// An amount of the report's currency as the language writes it
// ("€176.91", "176,91 €"), "–" for none.
std::string Money(const std::optional<double>& value, const ReportUnits& units,
                  Language language) {
  if (!value || !std::isfinite(*value)) return "–";
  return HtmlEscape(FormatMoney(*value, units.currency, language));
}

// The unit of a column's figures, for its header: none for counts and
// the change in percent.
std::string ColumnUnit(const ReportColumn& column, const ReportUnits& units,
                       Language language) {
  const std::string_view key = column.json_key;
  if (key == "use" || key == "use_per_degree_day") return units.use;
  if (key == "energy") return units.energy;
  if (key == "cost" || key == "paid" || key == "balance") {
    return CurrencySign(units.currency, language);
  }
  return "";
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
             const Overview& overview, Language language,
             bool per_degree_day = false) {
  const ReportUnits& units = overview.units;
  html += "<dd><span class=\"use\">" + HtmlEscape(Tr(language, "use")) +
          " <b>" + WithUnit(figures.use, units.use, language) + "</b></span>";
  if (per_degree_day) {
    html += " · <span class=\"per-degree-day\"><b>" +
            WithUnit(figures.use_per_degree_day, units.use, language) +
            "</b> " + HtmlEscape(Tr(language, "per degree day")) + "</span>";
  }
  if (overview.has_energy) {
    html += " · <span class=\"energy\"><b>" +
            WithUnit(figures.energy, units.energy, language) + "</b></span>";
  }
  if (overview.has_cost) {
    html += " · <span class=\"cost\">" + HtmlEscape(Tr(language, "cost")) +
            " <b>" + Money(figures.cost, units, language) + "</b></span>";
  }
  html += "</dd>";
}

// A reading as the page writes it: "1241110", "1.241.110,5".
std::string ReadingOf(double value, Language language) {
  return HtmlEscape(LocalizeNumberText(FormatShortest(value), language));
}

// How far a reading lies above the usual day: "30 × the usual day".
std::string TooHigh(const Misread& misread, Language language) {
  if (misread.usual_day > 0) {
    return FilledIn(HtmlEscape(Tr(language, "{times} × the usual day")),
                    {{"times", HtmlEscape(LocalizeNumberText(
                                   std::to_string(std::llround(
                                       misread.daily_rise / misread.usual_day)),
                                   language))}});
  }
  // A summer's usual day may use nothing; a ratio would be infinite.
  return FilledIn(
      HtmlEscape(
          Tr(language, "a rise of {rise} a day where the usual day uses none")),
      {{"rise", ReadingOf(misread.daily_rise, language)}});
}

// Why the figures leave out a reading, as LeftOutNote says it, in the
// page's language.
std::string LeftOutText(const LeftOutReading& left_out, Language language) {
  if (left_out.why == LeftOutReading::Why::kTooHigh) {
    return FilledIn(
        HtmlEscape(Tr(language,
                      "{reading} on {date} left out: {why}; it counts once a "
                      "later reading confirms it")),
        {{"reading", ReadingOf(left_out.reading.value, language)},
         {"date", TimeOf(left_out.reading.day, language)},
         {"why", TooHigh(left_out.misread, language)}});
  }
  return FilledIn(
      HtmlEscape(Tr(language,
                    "{reading} on {date} left out: higher than {after} on "
                    "{after_date} after it, where the meter came back to its "
                    "course")),
      {{"reading", ReadingOf(left_out.reading.value, language)},
       {"date", TimeOf(left_out.reading.day, language)},
       {"after", ReadingOf(left_out.after.value, language)},
       {"after_date", TimeOf(left_out.after.day, language)}});
}

// The hidden fields every form of the mark carries.
std::string MarkFields(std::string_view csrf_token, Day day) {
  return "<input type=\"hidden\" name=\"csrf\" value=\"" +
         HtmlEscape(csrf_token) +
         "\"><input type=\"hidden\" name=\"day\" value=\"" + DateText(day) +
         "\">";
}

// Why the last reading looks misread, the readings the figures leave out,
// and, with a token, the forms that write an event for the last reading:
// plain forms, so that they work without scripts.
std::string Mark(const Overview& overview, Language language,
                 std::string_view csrf_token) {
  std::string html;
  if (overview.last_reading_check) {
    html +=
        "<p class=\"misread\">" +
        FilledIn(
            HtmlEscape(Tr(language, "The last reading looks misread ({why}).")),
            {{"why", HtmlEscape(MisreadNote(*overview.last_reading_check,
                                            DecimalMark(language)))}}) +
        "</p>\n";
  }
  bool newest_left_out = false;
  for (const LeftOutReading& left_out : overview.left_out) {
    html +=
        "<p class=\"left-out\">" + LeftOutText(left_out, language) + "</p>\n";
    newest_left_out =
        newest_left_out || left_out.reading.day == overview.last_reading->day;
  }
  if (csrf_token.empty() || !(overview.last_reading_check || newest_left_out)) {
    return html.empty() ? html : "<div id=\"mark\">" + html + "</div>\n";
  }
  const std::string fields = MarkFields(csrf_token, overview.last_reading->day);
  html += "<form class=\"mark\" method=\"post\" action=\"/mark\">" + fields +
          "<button type=\"submit\" name=\"action\" value=\"ignore\">" +
          HtmlEscape(Tr(language, "Ignore this reading")) +
          "</button></form>\n";
  html += "<form class=\"mark\" method=\"post\" action=\"/mark\">" + fields +
          "<input type=\"hidden\" name=\"action\" value=\"correct\">"
          "<label>" +
          HtmlEscape(Tr(language, "True reading")) +
          " <input name=\"value\" inputmode=\"decimal\" "
          "required></label> <button type=\"submit\">" +
          HtmlEscape(Tr(language, "Correct it")) + "</button></form>\n";
  if (newest_left_out) {
    html += "<form class=\"mark\" method=\"post\" action=\"/mark\">" + fields +
            "<button type=\"submit\" name=\"action\" value=\"keep\">" +
            HtmlEscape(Tr(language, "Keep it")) + "</button></form>\n";
  }
  return "<div id=\"mark\">" + html + "</div>\n";
}

// The events, each the page added with the form that takes it out again.
std::string EventsSection(const Overview& overview, Language language,
                          std::string_view csrf_token) {
  if (overview.events.empty()) return "";
  std::string html = "<section id=\"events\"><h2>" +
                     HtmlEscape(Tr(language, "Events")) + "</h2>\n<ul>\n";
  for (const Event& event : overview.events) {
    // The kind as the events file names it.
    html += "<li>" + TimeOf(event.day, language) + " " +
            std::string(EventKindName(event.kind));
    if (event.value) html += " " + ReadingOf(*event.value, language);
    const bool from_the_page = event.note == kPageEventNote;
    if (from_the_page) {
      html += " · " + HtmlEscape(Tr(language, "from the page"));
    } else if (!event.note.empty()) {
      html += " · " + HtmlEscape(event.note);
    }
    if (!csrf_token.empty() && from_the_page) {
      html +=
          " <form class=\"remove\" method=\"post\" "
          "action=\"/events/remove\">" +
          MarkFields(csrf_token, event.day) + "<button type=\"submit\">" +
          HtmlEscape(Tr(language, "Remove")) + "</button></form>";
    }
    html += "</li>\n";
  }
  return html + "</ul></section>\n";
}

// A day with its weekday: "Mon 14 Dec 2026", "Mo., 14.12.2026".
std::string WithWeekday(Day day, Language language) {
  return FilledIn(
      HtmlEscape(Tr(language, "{weekday} {date}")),
      {{"weekday",
        HtmlEscape(WeekdayName(std::chrono::weekday(day), language, true))},
       {"date",
        HtmlEscape(FormatDate(std::chrono::year_month_day(day), language))}});
}

// A card's days: its first and last, with their weekdays where the card
// stands beside the same weekdays a year before; one day alone.
std::string RangeDates(const RangeFigures& range, Language language) {
  const auto day = [&](Day d) {
    if (!range.weekdays) return TimeOf(d, language);
    return "<time datetime=\"" + DateText(d) + "\">" +
           WithWeekday(d, language) + "</time>";
  };
  if (range.weekdays && range.first == range.last) return day(range.first);
  return FilledIn(HtmlEscape(Tr(language, "{first} to {last}")),
                  {{"first", day(range.first)}, {"last", day(range.last)}});
}

std::string Summary(const Overview& overview, Language language,
                    std::string_view csrf_token) {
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
  html += Mark(overview, language, csrf_token);
  html += "<div class=\"spans\">";
  for (const RangeFigures& range : overview.ranges) {
    html += "<dl class=\"span\"><dt>" + HtmlEscape(Tr(language, range.name)) +
            " <small>" + RangeDates(range, language) + "</small></dt>";
    Figures(html, range.now, overview, language, range.per_degree_day);
    html += "<dt class=\"before\">" +
            HtmlEscape(Tr(language, range.before_name)) + "</dt>";
    if (range.year_before) {
      Figures(html, *range.year_before, overview, language,
              range.per_degree_day);
    } else {
      html += "<dd>–</dd>";
    }
    html += "</dl>";
  }
  if (const auto bill =
          BillCardOf(overview.tabs[TabIndex(PeriodKind::kBill)])) {
    html += RenderBillCard(*bill, overview.units.currency, language);
  }
  html += "</div>\n";
  if (overview.forecast) {
    html += "<p class=\"forecast\">" +
            FilledIn(HtmlEscape(Tr(language, "Forecast for {period}: {use}")),
                     {{"period", ForecastPeriod(overview, language)},
                      {"use", WithUnit(overview.forecast->use,
                                       overview.units.use, language)}});
    if (overview.forecast->cost) {
      html += FilledIn(
          HtmlEscape(Tr(language, ", cost {cost}")),
          {{"cost", Money(overview.forecast->cost, overview.units, language)}});
    }
    html += "</p>\n";
  }
  return html + "</section>\n";
}

// The chart's frame drawn again over the chart's own, where a narrow
// screen scrolls the bars under it (the stylesheet shows it there only),
// so that the title, the use axis and the legend stay in view. A picture
// of what the chart already says: hidden from screen readers.
std::string ChartPin() {
  return "<svg class=\"chart-pin\" aria-hidden=\"true\" focusable=\"false\" "
         "width=\"100%\" height=\"400\"><use href=\"#" +
         std::string(kChartFrameId) + "\"/></svg>";
}

std::string Chart(const UseReport& use, std::string_view subtitle,
                  Language language) {
  std::string html = "<figure id=\"chart\">";
  try {
    std::string svg = UseChartSvg(
        use, {std::string(subtitle), std::string(DecimalMark(language)),
              language, [language](std::string_view english) {
                return Tr(language, english);
              }});
    // Inline in HTML the XML declaration has no place.
    if (svg.starts_with("<?xml")) svg.erase(0, svg.find('\n') + 1);
    html += "<div class=\"chart-scroll\">" + svg + "</div>" + ChartPin();
  } catch (const std::length_error&) {
    html += "<p>" + HtmlEscape(Tr(language, "Too many periods for a chart.")) +
            "</p>";
  }
  html += "<figcaption id=\"chart-detail\" aria-live=\"polite\"></figcaption>";
  return html + "</figure>\n";
}

// A column's heading: its label and the unit of its figures, "Use (m³)".
std::string ColumnHeading(const ReportColumn& column, const ReportUnits& units,
                          Language language) {
  const std::string unit = ColumnUnit(column, units, language);
  if (unit.empty()) return std::string(Tr(language, column.page_label));
  return FilledIn(Tr(language, "{column} ({unit})"),
                  {{"column", std::string(Tr(language, column.page_label))},
                   {"unit", unit}});
}

// A figure's cell of the column headed |heading|, which it names.
std::string DataCell(std::string_view heading) {
  return "<td data-label=\"" + HtmlEscape(heading) + "\">";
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
    // Each cell names its column for a narrow screen, which stacks a
    // row's cells instead of hiding the columns that do not fit.
    const std::string cell =
        DataCell(ColumnHeading(column, use.units, language));
    if (const auto* name = std::get_if<std::string_view>(&value)) {
      // The period's name as the report gives it stays on the row; a day
      // by its weekday too, as a householder looks for "Monday".
      std::string shown = is_total ? HtmlEscape(Tr(language, "Total"))
                                   : PeriodLabel(period, use.by, language);
      if (use.by == PeriodKind::kDay && !is_total) {
        shown = WithWeekday(period.start, language);
      }
      html += "<th scope=\"row\" data-period=\"" + HtmlEscape(*name) + "\">" +
              shown;
      // The open period counts up to its last reading, its year before
      // the same days.
      if (period.open_until) {
        html +=
            " <small class=\"open\">" +
            FilledIn(
                HtmlEscape(Tr(language, "to {day}")),
                {{"day", HtmlEscape(FormatDayMonth(
                             std::chrono::year_month_day(*period.open_until),
                             language))}}) +
            "</small>";
      }
      html += "</th>";
    } else if (is_total && column.of_periods_only) {
      html += "<td></td>";
    } else if (const auto* count = std::get_if<long long>(&value)) {
      html += cell + std::to_string(*count) + std::string(column.page_suffix) +
              "</td>";
    } else {
      const auto& amount = std::get<std::optional<double>>(value);
      html += cell + Amount(amount, language) +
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
  // A region of its own that the keyboard can scroll, when a table wider
  // than its box scrolls.
  std::string html = "<div class=\"table-wrap\" role=\"region\" aria-label=\"" +
                     HtmlEscape(Tr(language, "Table of periods")) +
                     "\" tabindex=\"0\"><table id=\"periods\"";
  if (from) html += " data-from=\"" + DateText(*from) + "\"";
  html += "><thead><tr>";
  for (const ReportColumn& column : ReportColumns()) {
    if (column.page_label.empty() || !column.shown(use)) continue;
    html += "<th scope=\"col\">" +
            HtmlEscape(ColumnHeading(column, use.units, language)) + "</th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  const auto add_row = [&](const PeriodUse& period) {
    html += "<tr>" + Row(period, use, language, /*is_total=*/false) + "</tr>\n";
  };
  // Days newest first: yesterday is what one looks for; the longer
  // periods read as a history, oldest first.
  if (use.by == PeriodKind::kDay) {
    std::for_each(use.periods.rbegin(), use.periods.rend(), add_row);
  } else {
    std::for_each(use.periods.begin(), use.periods.end(), add_row);
  }
  return html + "</tbody>\n<tfoot><tr>" +
         Row(use.total, use, language, /*is_total=*/true) +
         "</tr></tfoot></table></div>\n";
}

// A link to the tab |name| over |from| to |to|; without either, its
// usual last periods.
std::string BrowseLink(std::string_view name, std::optional<Day> from,
                       std::optional<Day> to, std::string_view rel,
                       std::string_view text) {
  std::string href = "/?by=" + std::string(name);
  if (from) href += "&amp;from=" + DateText(*from);
  if (to) href += "&amp;to=" + DateText(*to);
  return "<a rel=\"" + std::string(rel) + "\" href=\"" + href + "\">" +
         std::string(text) + "</a>";
}

// The links to the periods before and after the tab's and the form that
// asks for any days: plain links and a GET form, which work without
// scripts. A window the query named moves by its own length; the usual
// one keeps the tab's number of periods up to a new last day.
std::string Browse(const Overview& overview, PeriodKind by, Language language) {
  if (!overview.first_day || !overview.last_day) return "";
  using std::chrono::days;
  const std::string name(PeriodKindName(by));
  const TabWindow& window = overview.tab_windows[TabIndex(by)];
  const Day first = *overview.first_day;
  const Day last = *overview.last_day;
  const Day start = std::max(window.from.value_or(first), first);
  const Day end = std::max(window.to.value_or(last), start);
  const days length = end - start + days(1);
  const std::string earlier = HtmlEscape(Tr(language, "← Earlier"));
  const std::string later_text = HtmlEscape(Tr(language, "Later →"));
  std::string html = "<nav id=\"browse\" aria-label=\"" +
                     HtmlEscape(Tr(language, "Other periods")) + "\">";
  if (start > first) {
    const Day before = start - days(1);
    html += window.from_given
                ? BrowseLink(name, std::max(start - length, first), before,
                             "prev", earlier)
                : BrowseLink(name, std::nullopt, before, "prev", earlier);
  } else {
    html += "<span class=\"disabled\">" + earlier + "</span>";
  }
  html += " ";
  if (end < last) {
    const Day later = end + length;
    const std::optional<Day> next_to =
        later < last ? std::optional(later) : std::nullopt;
    html += window.from_given
                ? BrowseLink(name, end + days(1), next_to, "next", later_text)
                : BrowseLink(name, std::nullopt, next_to, "next", later_text);
  } else {
    html += "<span class=\"disabled\">" + later_text + "</span>";
  }
  html +=
      "</nav>\n<form id=\"range\" method=\"get\" action=\"/\">"
      "<input type=\"hidden\" name=\"by\" value=\"" +
      name + "\"><label>" + HtmlEscape(Tr(language, "From")) +
      " <input type=\"date\" name=\"from\" value=\"" + DateText(start) +
      "\"></label> <label>" + HtmlEscape(Tr(language, "To")) +
      " <input type=\"date\" name=\"to\" value=\"" + DateText(end) +
      "\"></label> <button type=\"submit\">" +
      HtmlEscape(Tr(language, "Show")) + "</button></form>\n";
  return html;
}

}  // namespace

std::string RenderFigures(const Overview& overview, PeriodKind by,
                          std::string_view subtitle, Language language,
                          std::string_view csrf_token) {
  const UseReport& use = overview.tabs[TabIndex(by)];
  return "<div id=\"figures\">" + Tabs(by, language) +
         Summary(overview, language, csrf_token) +
         Browse(overview, by, language) + Chart(use, subtitle, language) +
         Table(use, overview.tab_from[TabIndex(by)], language) +
         EventsSection(overview, language, csrf_token) + "</div>\n";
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
