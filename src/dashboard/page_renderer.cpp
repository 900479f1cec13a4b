#include "dashboard/page_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <variant>

#include "dashboard/bill_card.h"
#include "dashboard/page_dates.h"
#include "readings/event_rows.h"
#include "report/report_columns.h"
#include "report/report_units.h"
#include "report/use_chart.h"
#include "text/decimal_number.h"
#include "text/markup_escape.h"

namespace torvalin {

namespace {

constexpr std::string_view kTabNames[] = {"Day", "Week", "Month", "Year",
                                          "Bill"};

std::string Amount(const std::optional<double>& value,
                   std::string_view separator) {
  if (!value || !std::isfinite(*value)) return "–";
  return HtmlEscape(FormatTwoDecimals(*value, separator));
}

// A figure with its unit or currency (report_units), "–" for none.
std::string Figure(const std::optional<double>& value,
                   std::string (*text)(double, std::string_view,
                                       const ReportUnits&),
                   std::string_view separator, const ReportUnits& units) {
  if (!value || !std::isfinite(*value)) return "–";
  return HtmlEscape(text(*value, separator, units));
}

// The unit of a column's figures, for its header: none for counts and
// the change in percent.
std::string ColumnUnit(const ReportColumn& column, const ReportUnits& units) {
  const std::string_view key = column.json_key;
  if (key == "use" || key == "use_per_degree_day") return units.use;
  if (key == "energy") return units.energy;
  if (key == "cost" || key == "paid" || key == "balance") {
    return std::string(CurrencySymbol(units.currency));
  }
  return "";
}

std::string Tabs(PeriodKind by) {
  std::string html = "<nav id=\"tabs\" aria-label=\"Periods\">";
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    const std::string name(PeriodKindName(kTabs[i]));
    html += "<a data-by=\"" + name + "\" href=\"/?by=" + name + "\"";
    if (kTabs[i] == by) html += " aria-current=\"page\"";
    html += ">" + std::string(kTabNames[i]) + "</a>";
  }
  return html + "</nav>\n";
}

// "use 159.01 · 1688.84 kWh · cost 176.91", each figure kept with its
// label on one line.
void Figures(std::string& html, const UseFigures& figures,
             const Overview& overview, std::string_view separator,
             bool per_degree_day = false) {
  const ReportUnits& units = overview.units;
  html += "<dd><span class=\"use\">use <b>" +
          Figure(figures.use, UseText, separator, units) + "</b></span>";
  if (per_degree_day) {
    html += " · <span class=\"per-degree-day\"><b>" +
            Figure(figures.use_per_degree_day, UseText, separator, units) +
            "</b> per degree day</span>";
  }
  if (overview.has_energy) {
    html += " · <span class=\"energy\"><b>" +
            Figure(figures.energy, EnergyText, separator, units) +
            "</b></span>";
  }
  if (overview.has_cost) {
    html += " · <span class=\"cost\">cost <b>" +
            Figure(figures.cost, MoneyText, separator, units) + "</b></span>";
  }
  html += "</dd>";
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
std::string Mark(const Overview& overview, std::string_view separator,
                 std::string_view csrf_token) {
  std::string html;
  if (overview.last_reading_check) {
    html += "<p class=\"misread\">The last reading looks misread (" +
            HtmlEscape(MisreadNote(*overview.last_reading_check, separator)) +
            ").</p>\n";
  }
  bool newest_left_out = false;
  for (const LeftOutReading& left_out : overview.left_out) {
    html += "<p class=\"left-out\">" +
            HtmlEscape(LeftOutNote(left_out, separator)) + "</p>\n";
    newest_left_out =
        newest_left_out || left_out.reading.day == overview.last_reading->day;
  }
  if (csrf_token.empty() || !(overview.last_reading_check || newest_left_out)) {
    return html.empty() ? html : "<div id=\"mark\">" + html + "</div>\n";
  }
  const std::string fields = MarkFields(csrf_token, overview.last_reading->day);
  html += "<form class=\"mark\" method=\"post\" action=\"/mark\">" + fields +
          "<button type=\"submit\" name=\"action\" value=\"ignore\">"
          "Ignore this reading</button></form>\n";
  html += "<form class=\"mark\" method=\"post\" action=\"/mark\">" + fields +
          "<input type=\"hidden\" name=\"action\" value=\"correct\">"
          "<label>True reading <input name=\"value\" inputmode=\"decimal\" "
          "required></label> <button type=\"submit\">Correct it</button>"
          "</form>\n";
  if (newest_left_out) {
    html += "<form class=\"mark\" method=\"post\" action=\"/mark\">" + fields +
            "<button type=\"submit\" name=\"action\" value=\"keep\">"
            "Keep it</button></form>\n";
  }
  return "<div id=\"mark\">" + html + "</div>\n";
}

// The events, each the page added with the form that takes it out again.
std::string EventsSection(const Overview& overview,
                          std::string_view csrf_token) {
  if (overview.events.empty()) return "";
  std::string html = "<section id=\"events\"><h2>Events</h2>\n<ul>\n";
  for (const Event& event : overview.events) {
    html += "<li><time>" + DateText(event.day) + "</time> " +
            std::string(EventKindName(event.kind));
    if (event.value) html += " " + HtmlEscape(FormatShortest(*event.value));
    if (!event.note.empty()) html += " · " + HtmlEscape(event.note);
    if (!csrf_token.empty() && event.note == kPageEventNote) {
      html +=
          " <form class=\"remove\" method=\"post\" "
          "action=\"/events/remove\">" +
          MarkFields(csrf_token, event.day) +
          "<button type=\"submit\">Remove</button></form>";
    }
    html += "</li>\n";
  }
  return html + "</ul></section>\n";
}

std::string Summary(const Overview& overview, std::string_view separator,
                    std::string_view csrf_token) {
  std::string html = "<section id=\"summary\"><h2>Readings</h2>\n";
  if (!overview.stale.empty()) {
    html += "<p id=\"stale\" class=\"banner\" role=\"alert\">" +
            HtmlEscape(overview.stale) + "</p>\n";
  }
  if (!overview.last_reading) {
    return html + "<p>No readings yet.</p></section>\n";
  }
  html += "<p class=\"last-reading\">Last reading <strong>" +
          HtmlEscape(FormatShortest(overview.last_reading->value)) +
          "</strong> on <time>" + DateText(overview.last_reading->day) +
          "</time>, " + std::to_string(overview.days_since_reading) +
          (overview.days_since_reading == 1 ? " day" : " days") +
          " since the device last gave a good value.</p>\n";
  html += Mark(overview, separator, csrf_token);
  html += "<div class=\"spans\">";
  for (const RangeFigures& range : overview.ranges) {
    html += "<dl class=\"span\"><dt>" + HtmlEscape(range.name) + " <small>" +
            HtmlEscape(range.dates) + "</small></dt>";
    Figures(html, range.now, overview, separator, range.per_degree_day);
    html += "<dt class=\"before\">" + HtmlEscape(range.before_name) + "</dt>";
    if (range.year_before) {
      Figures(html, *range.year_before, overview, separator,
              range.per_degree_day);
    } else {
      html += "<dd>–</dd>";
    }
    html += "</dl>";
  }
  const UseReport& by_bill = overview.tabs[TabIndex(PeriodKind::kBill)];
  if (const auto bill = BillCardOf(by_bill)) {
    html += RenderBillCard(*bill, separator, by_bill.units);
  }
  html += "</div>\n";
  if (overview.forecast) {
    html += "<p class=\"forecast\">Forecast for " +
            HtmlEscape(overview.forecast_period) + ": " +
            Figure(overview.forecast->use, UseText, separator, overview.units);
    if (overview.forecast->cost) {
      html += ", cost " + Figure(overview.forecast->cost, MoneyText, separator,
                                 overview.units);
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
                  std::string_view separator) {
  std::string html = "<figure id=\"chart\">";
  try {
    std::string svg =
        UseChartSvg(use, {std::string(subtitle), std::string(separator)});
    // Inline in HTML the XML declaration has no place.
    if (svg.starts_with("<?xml")) svg.erase(0, svg.find('\n') + 1);
    html += "<div class=\"chart-scroll\">" + svg + "</div>" + ChartPin();
  } catch (const std::length_error&) {
    html += "<p>Too many periods for a chart.</p>";
  }
  html += "<figcaption id=\"chart-detail\" aria-live=\"polite\"></figcaption>";
  return html + "</figure>\n";
}

// A column's heading: its label and the unit of its figures, "Use (m³)".
std::string ColumnHeading(const ReportColumn& column,
                          const ReportUnits& units) {
  const std::string unit = ColumnUnit(column, units);
  return std::string(column.page_label) +
         (unit.empty() ? "" : " (" + unit + ")");
}

// A figure's cell of the column headed |heading|, which it names.
std::string DataCell(std::string_view heading) {
  return "<td data-label=\"" + HtmlEscape(heading) + "\">";
}

// The cells of |period|'s row in the columns the page has: its name as
// the row's header, then its figures; the total leaves blank what only
// periods have.
std::string Row(const PeriodUse& period, const UseReport& use,
                std::string_view separator, bool is_total) {
  std::string html;
  for (const ReportColumn& column : ReportColumns()) {
    if (column.page_label.empty() || !column.shown(use)) continue;
    const ColumnValue value = column.value(period);
    // Each cell names its column for a narrow screen, which stacks a
    // row's cells instead of hiding the columns that do not fit.
    const std::string cell = DataCell(ColumnHeading(column, use.units));
    if (const auto* name = std::get_if<std::string_view>(&value)) {
      // A day by its weekday too, as a householder looks for "Monday".
      const std::string shown = use.by == PeriodKind::kDay && !is_total
                                    ? std::string(WeekdayName(period.start)) +
                                          " " + std::string(*name)
                                    : std::string(*name);
      html += "<th scope=\"row\" data-period=\"" + HtmlEscape(*name) + "\">" +
              HtmlEscape(shown);
      // The open period counts up to its last reading, its year before
      // the same days.
      if (period.open_until) {
        html += " <small class=\"open\">to " +
                DayMonthText(*period.open_until) + "</small>";
      }
      html += "</th>";
    } else if (is_total && column.of_periods_only) {
      html += "<td></td>";
    } else if (const auto* count = std::get_if<long long>(&value)) {
      html += cell + std::to_string(*count) + std::string(column.page_suffix) +
              "</td>";
    } else {
      const auto& amount = std::get<std::optional<double>>(value);
      html += cell + Amount(amount, separator) +
              (amount ? std::string(column.page_suffix) : std::string()) +
              "</td>";
    }
  }
  return html;
}

// The periods in the report's order; |from| (the tab's first day) lets a
// reader ask the report for the same periods.
std::string Table(const UseReport& use, const std::optional<Day>& from,
                  std::string_view separator) {
  // A region of its own that the keyboard can scroll, when a table wider
  // than its box scrolls.
  std::string html =
      "<div class=\"table-wrap\" role=\"region\" "
      "aria-label=\"Table of periods\" tabindex=\"0\"><table id=\"periods\"";
  if (from) html += " data-from=\"" + DateText(*from) + "\"";
  html += "><thead><tr>";
  for (const ReportColumn& column : ReportColumns()) {
    if (column.page_label.empty() || !column.shown(use)) continue;
    html += "<th scope=\"col\">" +
            HtmlEscape(ColumnHeading(column, use.units)) + "</th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  const auto add_row = [&](const PeriodUse& period) {
    html +=
        "<tr>" + Row(period, use, separator, /*is_total=*/false) + "</tr>\n";
  };
  // Days newest first: yesterday is what one looks for; the longer
  // periods read as a history, oldest first.
  if (use.by == PeriodKind::kDay) {
    std::for_each(use.periods.rbegin(), use.periods.rend(), add_row);
  } else {
    std::for_each(use.periods.begin(), use.periods.end(), add_row);
  }
  return html + "</tbody>\n<tfoot><tr>" +
         Row(use.total, use, separator, /*is_total=*/true) +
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
std::string Browse(const Overview& overview, PeriodKind by) {
  if (!overview.first_day || !overview.last_day) return "";
  using std::chrono::days;
  const std::string name(PeriodKindName(by));
  const TabWindow& window = overview.tab_windows[TabIndex(by)];
  const Day first = *overview.first_day;
  const Day last = *overview.last_day;
  const Day start = std::max(window.from.value_or(first), first);
  const Day end = std::max(window.to.value_or(last), start);
  const days length = end - start + days(1);
  std::string html = "<nav id=\"browse\" aria-label=\"Other periods\">";
  if (start > first) {
    const Day before = start - days(1);
    html += window.from_given
                ? BrowseLink(name, std::max(start - length, first), before,
                             "prev", "← Earlier")
                : BrowseLink(name, std::nullopt, before, "prev", "← Earlier");
  } else {
    html += "<span class=\"disabled\">← Earlier</span>";
  }
  html += " ";
  if (end < last) {
    const Day later = end + length;
    const std::optional<Day> next_to =
        later < last ? std::optional(later) : std::nullopt;
    html += window.from_given
                ? BrowseLink(name, end + days(1), next_to, "next", "Later →")
                : BrowseLink(name, std::nullopt, next_to, "next", "Later →");
  } else {
    html += "<span class=\"disabled\">Later →</span>";
  }
  html +=
      "</nav>\n<form id=\"range\" method=\"get\" action=\"/\">"
      "<input type=\"hidden\" name=\"by\" value=\"" +
      name + "\"><label>From <input type=\"date\" name=\"from\" value=\"" +
      DateText(start) +
      "\"></label> <label>To <input type=\"date\" name=\"to\" "
      "value=\"" +
      DateText(end) +
      "\"></label> <button type=\"submit\">Show</button>"
      "</form>\n";
  return html;
}

}  // namespace

std::string RenderFigures(const Overview& overview, PeriodKind by,
                          std::string_view subtitle,
                          std::string_view decimal_separator,
                          std::string_view csrf_token) {
  const UseReport& use = overview.tabs[TabIndex(by)];
  return "<div id=\"figures\">" + Tabs(by) +
         Summary(overview, decimal_separator, csrf_token) +
         Browse(overview, by) + Chart(use, subtitle, decimal_separator) +
         Table(use, overview.tab_from[TabIndex(by)], decimal_separator) +
         EventsSection(overview, csrf_token) + "</div>\n";
}

std::string RenderFailure(PeriodKind by, std::string_view failure) {
  return "<div id=\"figures\">" + Tabs(by) +
         "<section id=\"summary\"><h2>Readings</h2><p class=\"failure\">" +
         HtmlEscape(failure) + "</p></section>\n</div>\n";
}

std::string RenderPage(std::string_view figures,
                       const CollectionView& collection,
                       std::string_view csrf_token) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\"><title>Torvalin</title>"
      "<link rel=\"stylesheet\" href=\"/app.css\">"
      "<link rel=\"icon\" href=\"/favicon.svg\" type=\"image/svg+xml\">"
      "<script src=\"/app.js\" defer></script></head>\n"
      "<body><header><h1>Torvalin</h1><p>Gas use</p></header>\n<main>\n";
  html += figures;
  html +=
      "<section id=\"last-collection\"><h2>Last collection</h2>\n<p "
      "id=\"collect-outcome\">";
  if (collection.running) {
    html += "A collection is running.";
  } else if (collection.ever_run) {
    html += HtmlEscape(collection.outcome);
  } else {
    html += "No collection since the server started.";
  }
  html += "</p>\n<pre id=\"collect-log\">";
  for (const std::string& line : collection.lines) {
    html += HtmlEscape(line) + "\n";
  }
  html +=
      "</pre>\n<form id=\"collect\" method=\"post\" action=\"/collect\">"
      "<input type=\"hidden\" name=\"csrf\" value=\"" +
      HtmlEscape(csrf_token) +
      "\"><button type=\"submit\">Collect now</button></form>\n"
      "</section>\n</main></body></html>\n";
  return html;
}

}  // namespace torvalin
