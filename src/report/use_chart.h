// The report's periods as an SVG bar chart, readable at 800 x 400: a bar
// per period with its estimated share drawn lighter, anomalies and events
// marked, round ticks on the use axis and the period names thinned so that
// they never overlap; with temperatures, the degree days of each period as
// a line on an axis of their own.
#ifndef TORVALIN_REPORT_USE_CHART_H_
#define TORVALIN_REPORT_USE_CHART_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "report/use_report.h"
#include "text/language_forms.h"

namespace torvalin {

struct ChartText {
  std::string subtitle;           // shown under the title, e.g. the file
  std::string decimal_separator;  // of the numbers in the texts
  // The reader's language, for a page in one: its words through |words|
  // (the page's translations), its numbers, money and thousands as the
  // language writes them. None: English words and the report's numbers,
  // with |decimal_separator| and no groups, as `report --chart` writes.
  std::optional<Language> language = std::nullopt;
  std::function<std::string_view(std::string_view english)> words = nullptr;
};

// The most periods a chart draws: the bars are then less than a pixel
// wide, and more would only make the file large (a day's bar takes some
// 300 bytes: 3.6 million days would make a gigabyte).
inline constexpr long long kMaxChartPeriods = 1000;

// The chart as an SVG document; every text in it goes through XmlEscape.
// Elements the tests (and stylesheets) can find: a <g class="period"
// data-period="…"> per period holding <rect class="measured"> and <rect
// class="estimated"> and, when it has anomalies, <path class="anomaly">;
// a <g class="event" data-date="…" data-event="…"> per event in a period,
// a <path class="event-mark"> above the plot and a dashed <line
// class="event-line"> down to the bar; <text class="period-label">, <text
// class="tick-label">, <text class="title">; with temperatures, a <g
// class="degree-days"> holding a <circle class="degree-day"
// data-period="…"> per period and a <polyline class="degree-day-line">. Throws
// std::length_error for more than kMaxChartPeriods periods.
//
// For screen readers and the keyboard: the <svg> is a group named by its
// <title id="chart-title"> and described by its <desc id="chart-desc">;
// each period's <g> is an image that the keyboard can focus (tabindex),
// named by its <title> with the period's use, cost and year before, which
// is its tooltip too. Every part has a class that a page's stylesheet can
// colour (the file's own colours are for a white ground), and the title,
// the use axis and the legend are the group kChartFrameId, which a page
// can draw again over a chart that scrolls.
std::string UseChartSvg(const UseReport& report, const ChartText& text);

// The id of the chart's frame: its title, use axis and legend.
inline constexpr char kChartFrameId[] = "chart-frame";

// Writes the chart to |path| through a replacement file, so that a crash
// never leaves half a chart there. Throws as WriteFileReplacing does.
void WriteUseChart(const std::string& path, const UseReport& report,
                   const ChartText& text);

}  // namespace torvalin

#endif  // TORVALIN_REPORT_USE_CHART_H_
