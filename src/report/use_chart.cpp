#include "report/use_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/file_system.h"
#include "report/report_units.h"
#include "text/decimal_number.h"
#include "text/markup_escape.h"

namespace torvalin {

namespace {

constexpr double kWidth = 800;
constexpr double kHeight = 400;
constexpr double kPlotLeft = 72;
constexpr double kPlotRight = 764;
constexpr double kPlotTop = 64;
constexpr double kPlotBottom = 322;
constexpr double kLabelFontSize = 11;
constexpr double kLabelGap = 8;

constexpr char kMeasuredColour[] = "#2f6aa6";
constexpr char kEstimatedColour[] = "#a8c6e8";
constexpr char kAnomalyColour[] = "#d03a2a";
constexpr char kPreviousColour[] = "#6b6b6b";
constexpr char kEventColour[] = "#e08a00";
constexpr char kForecastFill[] = "url(#forecast-hatch)";
constexpr char kDegreeDayColour[] = "#b3411f";

// A coordinate with at most two decimals, "." whatever the locale.
std::string Num(double value) {
  char text[400];
  const auto end = std::to_chars(text, text + sizeof(text), value,
                                 std::chars_format::fixed, 2)
                       .ptr;
  std::string out(text, end);
  out.erase(out.find_last_not_of('0') + 1);
  if (out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}

// The step between ticks: 1, 2, 2.5 or 5 times a power of ten, so that
// about five ticks span |top|.
double TickStep(double top) {
  const double rough = top / 5;
  const double power = std::pow(10, std::floor(std::log10(rough)));
  for (double nice : {1.0, 2.0, 2.5, 5.0}) {
    if (nice * power >= rough) return nice * power;
  }
  return 10 * power;
}

// |value| with as many decimals as |step| needs.
std::string TickText(double value, double step, std::string_view separator) {
  int decimals = 0;
  while (decimals < 6 &&
         std::fabs(step * std::pow(10, decimals) -
                   std::round(step * std::pow(10, decimals))) > 1e-9) {
    ++decimals;
  }
  char text[400];
  const auto end = std::to_chars(text, text + sizeof(text), value,
                                 std::chars_format::fixed, decimals)
                       .ptr;
  std::string out(text, end);
  if (const size_t point = out.find('.'); point != std::string::npos) {
    out.replace(point, 1, separator);
  }
  return out;
}

// The width of a period's name at the labels' size, a little wider than
// common sans-serif fonts draw it (DejaVu Sans: a digit 0.64 em, "-"
// 0.36 em, "W" 0.99 em), so that names kept apart never touch.
double LabelWidth(std::string_view name) {
  double em = 0;
  for (char c : name) {
    em += c >= '0' && c <= '9' ? 0.64 : c == '-' ? 0.37 : 1.0;
  }
  return em * kLabelFontSize;
}

std::string AxisTitle(PeriodKind kind) {
  switch (kind) {
    case PeriodKind::kDay:
      return "Day";
    case PeriodKind::kWeek:
      return "Week (ISO)";
    case PeriodKind::kMonth:
      return "Month";
    case PeriodKind::kYear:
      return "Year";
    case PeriodKind::kBill:
      return "Billing year";
  }
  return "";
}

std::string Title(const UseReport& report, std::string_view separator) {
  std::string title = "Use per " + std::string(PeriodKindName(report.by)) +
                      ": total " +
                      UseText(report.total.use, separator, report.units);
  if (report.total.energy) {
    title +=
        ", energy " + EnergyText(*report.total.energy, separator, report.units);
  }
  if (report.total.cost) {
    title += ", cost " + MoneyText(*report.total.cost, separator, report.units);
  }
  return title;
}

void Text(std::string& svg, std::string_view css_class, double x, double y,
          std::string_view anchor, std::string_view text,
          std::string_view extra = "") {
  svg += "<text class=\"" + std::string(css_class) + "\" x=\"" + Num(x) +
         "\" y=\"" + Num(y) + "\" text-anchor=\"" + std::string(anchor) + "\"" +
         std::string(extra) + ">" + XmlEscape(text) + "</text>\n";
}

void Rect(std::string& svg, std::string_view css_class, double x, double y,
          double width, double height, std::string_view fill) {
  svg += "<rect class=\"" + std::string(css_class) + "\" x=\"" + Num(x) +
         "\" y=\"" + Num(y) + "\" width=\"" + Num(width) + "\" height=\"" +
         Num(height) + "\" fill=\"" + std::string(fill) + "\"/>\n";
}

// The use axis's scale: ticks |step| apart from 0 up to |top|, which is at
// or above the highest bar.
struct UseScale {
  double step = 1;
  double top = 1;

  // Where |use| stands on the picture's y axis.
  double Y(double use) const {
    return kPlotBottom - use / top * (kPlotBottom - kPlotTop);
  }
};

UseScale ScaleOf(const UseReport& report) {
  double highest = 0;
  const auto reach = [&highest](double use) {
    if (std::isfinite(use)) highest = std::max(highest, use);
  };
  for (const PeriodUse& period : report.periods) {
    reach(period.use);
    if (period.previous) reach(period.previous->use);
    if (period.forecast) reach(period.forecast->use);
  }
  UseScale scale;
  scale.step = TickStep(highest > 0 ? highest : 1);
  scale.top =
      std::max(scale.step, std::ceil(highest / scale.step - 1e-9) * scale.step);
  return scale;
}

// Where the bars stand: a slot of the plot's width per period, a bar
// in the middle of it.
struct BarSlots {
  size_t count = 0;
  double slot = 0;
  double pair = 1;  // 2 with the year before's bar beside each bar
  double bar_width = 0;

  // The left edge of period |i|'s bar.
  double X(size_t i) const {
    return kPlotLeft + i * slot +
           (slot + (pair - 1) * bar_width - bar_width) / 2;
  }
};

BarSlots SlotsOf(const UseReport& report) {
  BarSlots slots;
  slots.count = report.periods.size();
  slots.slot = (kPlotRight - kPlotLeft) / std::max<size_t>(slots.count, 1);
  // With the year before, its outlined bar stands left of each bar.
  slots.pair = report.has_previous ? 2 : 1;
  slots.bar_width = std::max(slots.slot * 0.8 / slots.pair,
                             std::min(slots.slot / slots.pair, 1.0));
  return slots;
}

// The document's start, the forecast's hatching, the white ground, the
// title and the subtitle.
void AddHead(std::string& svg, const UseReport& report, const ChartText& text) {
  svg +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      Num(kWidth) + "\" height=\"" + Num(kHeight) + "\" viewBox=\"0 0 " +
      Num(kWidth) + " " + Num(kHeight) +
      "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n"
      "<defs><pattern id=\"forecast-hatch\" width=\"6\" height=\"6\" "
      "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
      "<rect width=\"6\" height=\"6\" fill=\"#ffffff\"/>"
      "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"" +
      std::string(kMeasuredColour) +
      "\" stroke-width=\"3\"/></pattern></defs>\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  Text(svg, "title", kPlotLeft, 26, "start",
       Title(report, text.decimal_separator),
       " font-size=\"16\" font-weight=\"bold\" fill=\"#222222\"");
  Text(svg, "subtitle", kPlotLeft, 44, "start", text.subtitle,
       " font-size=\"11\" fill=\"#555555\"");
}

// The use axis: grid lines at round values, labelled on the left.
void AddUseAxis(std::string& svg, const UseScale& scale,
                std::string_view separator, const ReportUnits& units) {
  svg += "<g class=\"use-axis\" font-size=\"11\" fill=\"#444444\">\n";
  for (int i = 0; i * scale.step <= scale.top * (1 + 1e-9); ++i) {
    const double y = scale.Y(i * scale.step);
    svg += "<line x1=\"" + Num(kPlotLeft) + "\" y1=\"" + Num(y) + "\" x2=\"" +
           Num(kPlotRight) + "\" y2=\"" + Num(y) +
           "\" stroke=\"#dddddd\" stroke-width=\"1\"/>\n";
    Text(svg, "tick-label", kPlotLeft - 6, y + 4, "end",
         TickText(i * scale.step, scale.step, separator));
  }
  Text(svg, "axis-title", 0, 0, "middle", "Use (" + units.use + ")",
       " transform=\"translate(18 " + Num((kPlotTop + kPlotBottom) / 2) +
           ") rotate(-90)\"");
  svg += "</g>\n";
}

// Period |i|'s bar: the measured part below, the estimated part above,
// the forecast hatched on top, the year before outlined to the left and a
// mark for anomalies.
void AddBar(std::string& svg, const UseReport& report, size_t i,
            const UseScale& scale, const BarSlots& slots,
            std::string_view separator) {
  const PeriodUse& period = report.periods[i];
  const double bar_width = slots.bar_width;
  const double use = std::isfinite(period.use) ? period.use : 0;
  const double estimated = std::clamp(period.estimated_use, 0.0, use);
  const double x = slots.X(i);
  const double measured_top = scale.Y(use - estimated);
  const double bar_top = scale.Y(use);
  svg +=
      "<g class=\"period\" data-period=\"" + XmlEscape(period.name) +
      "\">\n<title>" +
      XmlEscape(period.name + ": " + UseText(use, separator, report.units) +
                ", " + std::to_string(period.estimated) + " estimated days, " +
                std::to_string(period.anomalies) + " anomalies") +
      "</title>\n";
  Rect(svg, "measured", x, measured_top, bar_width, kPlotBottom - measured_top,
       kMeasuredColour);
  Rect(svg, "estimated", x, bar_top, bar_width, measured_top - bar_top,
       kEstimatedColour);
  if (period.forecast && period.forecast->use > use) {
    const double forecast_top = scale.Y(period.forecast->use);
    Rect(svg, "forecast", x, forecast_top, bar_width, bar_top - forecast_top,
         kForecastFill);
  }
  if (period.previous && std::isfinite(period.previous->use)) {
    const double previous_top = scale.Y(std::max(period.previous->use, 0.0));
    svg += "<rect class=\"previous\" x=\"" + Num(x - bar_width + 0.5) +
           "\" y=\"" + Num(previous_top) + "\" width=\"" +
           Num(std::max(bar_width - 1, 0.5)) + "\" height=\"" +
           Num(kPlotBottom - previous_top) + "\" fill=\"none\" stroke=\"" +
           kPreviousColour + "\" stroke-width=\"1\"/>\n";
  }
  if (period.anomalies > 0) {
    // A small triangle pointing down at the bar's top.
    const double middle = x + bar_width / 2;
    const double half = std::clamp(slots.slot / 2, 2.0, 6.0);
    svg += "<path class=\"anomaly\" d=\"M" + Num(middle - half) + " " +
           Num(bar_top - 4 - 2 * half) + "H" + Num(middle + half) + "L" +
           Num(middle) + " " + Num(bar_top - 3) + "Z\" fill=\"" +
           kAnomalyColour + "\"/>\n";
  }
  svg += "</g>\n";
}

void AddBars(std::string& svg, const UseReport& report, const UseScale& scale,
             const BarSlots& slots, std::string_view separator) {
  svg += "<g class=\"bars\">\n";
  for (size_t i = 0; i < slots.count; ++i) {
    AddBar(svg, report, i, scale, slots, separator);
  }
  svg += "</g>\n";
}

// A mark above the plot at each event, with a dashed line down to the
// top of its period's bar. True when any event has a mark.
bool AddEventMarks(std::string& svg, const UseReport& report,
                   const UseScale& scale, const BarSlots& slots,
                   std::string_view separator) {
  bool has_event_marks = false;
  svg += "<g class=\"events\">\n";
  for (const ReportEvent& shown : report.events) {
    if (!shown.period) continue;
    has_event_marks = true;
    const Event& event = shown.event;
    const double middle = kPlotLeft + (*shown.period + 0.5) * slots.slot;
    const double y = kPlotTop - 8;
    const double use = report.periods[*shown.period].use;
    const double bar_top = scale.Y(std::isfinite(use) ? std::max(use, 0.0) : 0);
    const std::string date = DateText(event.day);
    const std::string kind(EventKindName(event.kind));
    const std::string value =
        event.value ? " " + FormatTwoDecimals(*event.value, separator) : "";
    const std::string old_value =
        event.old_value ? ", the old meter's final " +
                              FormatTwoDecimals(*event.old_value, separator)
                        : "";
    const std::string note = event.note.empty() ? "" : " (" + event.note + ")";
    svg += "<g class=\"event\" data-date=\"" + date + "\" data-event=\"" +
           kind + "\">\n<title>" +
           XmlEscape(date + ": " + kind + value + old_value + note) +
           "</title>\n";
    svg += "<line class=\"event-line\" x1=\"" + Num(middle) + "\" y1=\"" +
           Num(y + 4) + "\" x2=\"" + Num(middle) + "\" y2=\"" + Num(bar_top) +
           "\" stroke=\"" + kEventColour +
           "\" stroke-width=\"1\" stroke-dasharray=\"3 3\"/>\n";
    svg += "<path class=\"event-mark\" d=\"M" + Num(middle) + " " + Num(y - 5) +
           "L" + Num(middle + 5) + " " + Num(y) + "L" + Num(middle) + " " +
           Num(y + 5) + "L" + Num(middle - 5) + " " + Num(y) + "Z\" fill=\"" +
           kEventColour + "\"/>\n</g>\n";
  }
  svg += "</g>\n";
  return has_event_marks;
}

// The time axis: every k-th name, k chosen so that the names kept have
// room for their width; a note in the plot when there is no period.
void AddTimeAxis(std::string& svg, const UseReport& report,
                 const BarSlots& slots) {
  svg += "<line x1=\"" + Num(kPlotLeft) + "\" y1=\"" + Num(kPlotBottom) +
         "\" x2=\"" + Num(kPlotRight) + "\" y2=\"" + Num(kPlotBottom) +
         "\" stroke=\"#444444\" stroke-width=\"1\"/>\n";
  svg += "<g class=\"time-axis\" font-size=\"" + Num(kLabelFontSize) +
         "\" fill=\"#444444\">\n";
  double label_width = 0;
  for (const PeriodUse& period : report.periods) {
    label_width = std::max(label_width, LabelWidth(period.name) + kLabelGap);
  }
  const size_t every = std::max<size_t>(
      1, static_cast<size_t>(std::ceil(label_width / slots.slot)));
  for (size_t i = 0; i < slots.count; i += every) {
    // The last names may reach past the plot, not past the picture.
    const double half = LabelWidth(report.periods[i].name) / 2;
    const double x =
        std::min(kPlotLeft + (i + 0.5) * slots.slot, kWidth - half);
    Text(svg, "period-label", x, kPlotBottom + 16, "middle",
         report.periods[i].name);
  }
  Text(svg, "axis-title", (kPlotLeft + kPlotRight) / 2, kPlotBottom + 36,
       "middle", AxisTitle(report.by));
  svg += "</g>\n";
  if (slots.count == 0) {
    Text(svg, "empty", (kPlotLeft + kPlotRight) / 2,
         (kPlotTop + kPlotBottom) / 2, "middle", "No use in this range",
         " font-size=\"14\" fill=\"#888888\"");
  }
}

// With temperatures, the heating degree days of each period as a line
// over the bars, on an axis of their own at the right, so that a month of
// more use shows whether it was a colder one.
void AddDegreeDays(std::string& svg, const UseReport& report,
                   const BarSlots& slots, std::string_view separator) {
  if (!report.has_temperatures || slots.count == 0) return;
  double highest = 0;
  for (const PeriodUse& period : report.periods) {
    if (std::isfinite(period.degree_days)) {
      highest = std::max(highest, period.degree_days);
    }
  }
  UseScale scale;
  scale.step = TickStep(highest > 0 ? highest : 1);
  scale.top =
      std::max(scale.step, std::ceil(highest / scale.step - 1e-9) * scale.step);
  svg += "<g class=\"degree-days\" font-size=\"11\" fill=\"" +
         std::string(kDegreeDayColour) + "\">\n";
  for (int i = 0; i * scale.step <= scale.top * (1 + 1e-9); ++i) {
    Text(svg, "degree-day-tick", kPlotRight + 6, scale.Y(i * scale.step) + 4,
         "start", TickText(i * scale.step, scale.step, separator));
  }
  Text(svg, "axis-title", 0, 0, "middle", "Degree days (Kd)",
       " transform=\"translate(" + Num(kWidth - 6) + " " +
           Num((kPlotTop + kPlotBottom) / 2) + ") rotate(90)\"");
  std::string points;
  for (size_t i = 0; i < slots.count; ++i) {
    const PeriodUse& period = report.periods[i];
    const double degree_days =
        std::isfinite(period.degree_days) ? period.degree_days : 0;
    const double x = kPlotLeft + (i + 0.5) * slots.slot;
    const double y = scale.Y(degree_days);
    if (!points.empty()) points += ' ';
    points += Num(x) + "," + Num(y);
    svg +=
        "<circle class=\"degree-day\" data-period=\"" + XmlEscape(period.name) +
        "\" cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"" +
        Num(std::clamp(slots.slot / 4, 1.0, 3.0)) + "\"><title>" +
        XmlEscape(period.name + ": " +
                  FormatTwoDecimals(degree_days, separator) + " degree days") +
        "</title></circle>\n";
  }
  svg += "<polyline class=\"degree-day-line\" points=\"" + points +
         "\" fill=\"none\" stroke=\"" + kDegreeDayColour +
         "\" stroke-width=\"1.5\"/>\n</g>\n";
}

// The legend, right-aligned under the plot: an entry for each kind of mark
// the chart can have.
void AddLegend(std::string& svg, const UseReport& report,
               bool has_event_marks) {
  svg += "<g class=\"legend\" font-size=\"11\" fill=\"#444444\">\n";
  const double legend_y = kHeight - 22;
  struct Entry {
    const char* label;
    const char* colour;
  };
  std::vector<Entry> entries = {{"measured", kMeasuredColour},
                                {"estimated", kEstimatedColour},
                                {"anomaly", kAnomalyColour}};
  if (report.has_forecast) entries.push_back({"forecast", kForecastFill});
  if (has_event_marks) entries.push_back({"event", kEventColour});
  if (report.has_previous) entries.push_back({"year before", "none"});
  if (report.has_temperatures) {
    entries.push_back({"degree days", kDegreeDayColour});
  }
  double x = kPlotRight - 85 * static_cast<double>(entries.size()) + 5;
  for (const Entry& entry : entries) {
    if (std::string_view(entry.colour) == "none") {
      svg += "<rect class=\"legend-swatch\" x=\"" + Num(x + 0.5) + "\" y=\"" +
             Num(legend_y - 8.5) +
             "\" width=\"11\" height=\"9\" fill=\"none\" stroke=\"" +
             kPreviousColour + "\" stroke-width=\"1\"/>\n";
    } else {
      Rect(svg, "legend-swatch", x, legend_y - 9, 12, 10, entry.colour);
    }
    Text(svg, "legend-label", x + 16, legend_y, "start", entry.label);
    x += 85;
  }
  svg += "</g>\n";
}

}  // namespace

std::string UseChartSvg(const UseReport& report, const ChartText& text) {
  if (static_cast<long long>(report.periods.size()) > kMaxChartPeriods) {
    throw std::length_error("too many periods for a chart");
  }
  const std::string& separator = text.decimal_separator;
  const UseScale scale = ScaleOf(report);
  const BarSlots slots = SlotsOf(report);
  std::string svg;
  AddHead(svg, report, text);
  AddUseAxis(svg, scale, separator, report.units);
  AddBars(svg, report, scale, slots, separator);
  const bool has_event_marks =
      AddEventMarks(svg, report, scale, slots, separator);
  AddDegreeDays(svg, report, slots, separator);
  AddTimeAxis(svg, report, slots);
  AddLegend(svg, report, has_event_marks);
  svg += "</svg>\n";
  return svg;
}

void WriteUseChart(const std::string& path, const UseReport& report,
                   const ChartText& text) {
  WriteFileReplacing(path, UseChartSvg(report, text));
}

}  // namespace torvalin
