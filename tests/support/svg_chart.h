// Reads a chart back for the tests: renders it with rsvg-convert, and
// parses its SVG into the bars and texts the tests check.
#ifndef TORVALIN_TESTS_SUPPORT_SVG_CHART_H_
#define TORVALIN_TESTS_SUPPORT_SVG_CHART_H_

#include <string>
#include <vector>

namespace torvalin::testing {

struct ChartBar {
  std::string period;    // data-period
  double measured = 0;   // height of the measured part
  double estimated = 0;  // height of the estimated part
  double x = 0;          // left edge
  double width = 0;
  double top = 0;        // y of the bar's top
  bool anomaly = false;  // holds an anomaly mark
  double forecast = 0;   // height of the hatched forecast part
  double previous = 0;   // height of the year before's outlined bar; 0: none
  double previous_x = 0;
};

// An event's mark above the plot and the dashed line down to its bar.
struct ChartEvent {
  std::string date;   // data-date
  std::string event;  // data-event
  std::string title;  // its <title>, the tooltip
  bool has_mark = false;
  double line_x = 0;
  double line_bottom = 0;  // y where the line ends
};

struct ChartLabel {
  double x = 0;
  double y = 0;
  std::string text;
};

struct ParsedChart {
  double width = 0;
  double height = 0;
  std::vector<ChartBar> bars;
  std::vector<ChartEvent> events;
  std::vector<ChartLabel> period_labels;
  std::vector<ChartLabel> tick_labels;  // bottom to top
  std::string title;
  std::string subtitle;
  std::vector<std::string> all_texts;  // every <text>, in document order
};

// Parses |svg| with libxml2; a document that is not well-formed XML fails
// the current test and gives an empty chart.
ParsedChart ParseChart(const std::string& svg);

// Renders |svg| to PNG with rsvg-convert; expects it to succeed and the
// picture to be |width| x |height| pixels.
void ExpectRenders(const std::string& svg, int width = 800, int height = 400);

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_SUPPORT_SVG_CHART_H_
