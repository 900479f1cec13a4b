#include "report/use_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/file_system.h"
#include "report/report_units.h"
#include "text/decimal_number.h"
#include "text/filled_in.h"
#include "text/language_forms.h"
#include "text/markup_escape.h"

namespace torvalin {

namespace {

constexpr double kWidth = 800;
constexpr double kHeight = 400;
constexpr double kPlotLeft = 72;
constexpr double kPlotRight = 788;
constexpr double kPlotTop = 64;
constexpr double kPlotBottom = 322;
// The labels' size: 12 px where the chart is drawn at its own size, as
// the page draws it on a phone.
constexpr double kLabelFontSize = 12;
constexpr double kLabelGap = 4;
// Where the title starts: over the use axis, so that it is seen with the
// axis when a narrow screen shows the left part of the chart.
constexpr double kTitleLeft = 12;
constexpr double kTitleBandBottom = 50;    // above the event marks
constexpr double kLegendBandTop = 364;     // below the time axis's title
constexpr std::size_t kLegendPerRow = 3;   // a phone's width at most
constexpr double kLegendEntryWidth = 100;  // "year before" at 12 px

// The colours of the file, on white: a text at least 4.5 : 1 against the
// ground, a bar or mark at least 3 : 1, the estimated part as well. The
// page sets each class's colour from its own scheme, light or dark.
constexpr char kMeasuredColour[] = "#24548a";
constexpr char kEstimatedColour[] = "#5f8fc4";
constexpr char kAnomalyColour[] = "#c0392b";
constexpr char kPreviousColour[] = "#6b6b6b";
constexpr char kEventColour[] = "#a86400";
constexpr char kForecastFill[] = "url(#forecast-hatch)";
constexpr char kDegreeDayColour[] = "#7b3fa0";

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

// The chart's words and figures in the reader's language: the page's,
// through its translations and the language's forms, or the report's,
// English with the report's decimal separator.
class Words {
 public:
  Words(const ChartText& text, const ReportUnits& units)
      : text_(text), units_(units) {}

  std::string Tr(std::string_view english) const {
    return std::string(text_.words ? text_.words(english) : english);
  }
  std::string Number(double value) const {
    return text_.language ? FormatNumber(value, 2, *text_.language)
                          : FormatTwoDecimals(value, text_.decimal_separator);
  }
  std::string Tick(double value, double step) const {
    return text_.language
               ? LocalizeNumberText(TickText(value, step, "."), *text_.language)
               : TickText(value, step, text_.decimal_separator);
  }
  std::string Use(double value) const {
    return text_.language ? Number(value) + " " + units_.use
                          : UseText(value, text_.decimal_separator, units_);
  }
  std::string Energy(double value) const {
    return text_.language ? Number(value) + " " + units_.energy
                          : EnergyText(value, text_.decimal_separator, units_);
  }
  std::string Money(double value) const {
    return text_.language ? FormatMoney(value, units_.currency, *text_.language)
                          : MoneyText(value, text_.decimal_separator, units_);
  }

 private:
  const ChartText& text_;
  const ReportUnits& units_;
};

// The name of a kind of period inside a sentence, "Use per {period}", as
// PeriodKindName gives it in English.
std::string PeriodInSentence(PeriodKind kind, const Words& words) {
  switch (kind) {
    case PeriodKind::kDay:
      return words.Tr("day");
    case PeriodKind::kWeek:
      return words.Tr("week");
    case PeriodKind::kMonth:
      return words.Tr("month");
    case PeriodKind::kYear:
      return words.Tr("year");
    case PeriodKind::kBill:
      return words.Tr("bill");
  }
  return "";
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

std::string AxisTitle(PeriodKind kind, const Words& words) {
  switch (kind) {
    case PeriodKind::kDay:
      return words.Tr("Day");
    case PeriodKind::kWeek:
      return words.Tr("Week (ISO)");
    case PeriodKind::kMonth:
      return words.Tr("Month");
    case PeriodKind::kYear:
      return words.Tr("Year");
    case PeriodKind::kBill:
      return words.Tr("Billing year");
  }
  return "";
}

// The title's lines: the use, then energy and cost when there are any.
std::vector<std::string> TitleLines(const UseReport& report,
                                    const Words& words) {
  std::vector<std::string> lines = {
      FilledIn(words.Tr("Use per {period}: total {use}"),
               {{"period", PeriodInSentence(report.by, words)},
                {"use", words.Use(report.total.use)}})};
  std::string figures;
  if (report.total.energy) {
    figures = FilledIn(words.Tr("energy {energy}"),
                       {{"energy", words.Energy(*report.total.energy)}});
  }
  if (report.total.cost) {
    figures += (figures.empty() ? "" : ", ") +
               FilledIn(words.Tr("cost {cost}"),
                        {{"cost", words.Money(*report.total.cost)}});
  }
  if (!figures.empty()) lines.push_back(figures);
  return lines;
}

std::string Title(const UseReport& report, const Words& words) {
  std::string title;
  for (const std::string& line : TitleLines(report, words)) {
    title += (title.empty() ? "" : ", ") + line;
  }
  return title;
}

// What the chart shows, for a screen reader: the periods it spans and how
// each kind of mark is drawn.
std::string Description(const UseReport& report, const Words& words) {
  if (report.periods.empty()) return words.Tr("No use in this range.");
  std::string text = FilledIn(
      words.Tr("A bar per {period} from {first} to {last}, {count} in all: "
               "the measured use, the estimated use lighter above it"),
      {{"period", PeriodInSentence(report.by, words)},
       {"first", report.periods.front().name},
       {"last", report.periods.back().name},
       {"count", std::to_string(report.periods.size())}});
  if (report.has_forecast) {
    text += ", " + words.Tr("the forecast hatched on top");
  }
  if (report.has_previous) {
    text += ", " + words.Tr("the year before outlined to the left");
  }
  return text + ", " +
         words.Tr(
             "anomalies marked by a triangle. Each bar can be focused "
             "and names its figures.");
}

// A period's figures as its bar names them, the tooltip and the name a
// screen reader gives the focused bar alike.
std::string BarName(const UseReport& report, const PeriodUse& period,
                    double use, const Words& words) {
  std::string name =
      FilledIn(words.Tr("{period}: use {use}"),
               {{"period", period.name}, {"use", words.Use(use)}});
  if (period.energy) {
    name += ", " + FilledIn(words.Tr("energy {energy}"),
                            {{"energy", words.Energy(*period.energy)}});
  }
  if (period.cost) {
    name += ", " + FilledIn(words.Tr("cost {cost}"),
                            {{"cost", words.Money(*period.cost)}});
  }
  if (report.has_previous) {
    if (period.previous && std::isfinite(period.previous->use)) {
      name += "; " + FilledIn(words.Tr("the year before {use}"),
                              {{"use", words.Use(period.previous->use)}});
      if (period.previous->cost) {
        name +=
            ", " + FilledIn(words.Tr("cost {cost}"),
                            {{"cost", words.Money(*period.previous->cost)}});
      }
      if (period.change && std::isfinite(*period.change)) {
        name += ", " +
                FilledIn(words.Tr("change {change}"),
                         {{"change", (*period.change > 0 ? "+" : "") +
                                         words.Number(*period.change) + " %"}});
      }
    } else {
      name += "; " + words.Tr("no year before");
    }
  }
  return name + "; " +
         FilledIn(words.Tr("{estimated} estimated days, {anomalies} anomalies"),
                  {{"estimated", std::to_string(period.estimated)},
                   {"anomalies", std::to_string(period.anomalies)}});
}

void Text(std::string& svg, std::string_view css_class, double x, double y,
          std::string_view anchor, std::string_view text,
          std::string_view extra = "") {
  svg += "<text class=\"" + std::string(css_class) + "\" x=\"" + Num(x) +
         "\" y=\"" + Num(y) + "\" text-anchor=\"" + std::string(anchor) + "\"" +
         std::string(extra) + ">" + XmlEscape(text) + "</text>\n";
}

// The title's lines as one text, so that it reads as the one title it is:
// the ", " that ends a line keeps the text whole when read as one.
void TitleText(std::string& svg, const std::vector<std::string>& lines) {
  svg += "<text class=\"title\" x=\"" + Num(kTitleLeft) +
         "\" y=\"22\" font-size=\"16\" font-weight=\"bold\" "
         "fill=\"#222222\">";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = lines[i] + (i + 1 < lines.size() ? ", " : "");
    if (i == 0) {
      svg += "<tspan>" + XmlEscape(line) + "</tspan>";
    } else {
      svg += "<tspan class=\"title-figures\" x=\"" + Num(kTitleLeft) +
             "\" dy=\"18\" font-size=\"" + Num(kLabelFontSize) +
             "\" font-weight=\"normal\">" + XmlEscape(line) + "</tspan>";
    }
  }
  svg += "</text>\n";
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

// The document's start with its name and description for screen readers
// (a group, as its bars can be focused one by one), the forecast's
// hatching and the white ground. Each part has a class that a page's
// stylesheet colours by its scheme.
void AddHead(std::string& svg, const UseReport& report, const Words& words) {
  svg +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"use-chart\" "
      "width=\"" +
      Num(kWidth) + "\" height=\"" + Num(kHeight) + "\" viewBox=\"0 0 " +
      Num(kWidth) + " " + Num(kHeight) +
      "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\" "
      "role=\"group\" aria-labelledby=\"chart-title\" "
      "aria-describedby=\"chart-desc\">\n"
      "<title id=\"chart-title\">" +
      XmlEscape(Title(report, words)) + "</title>\n<desc id=\"chart-desc\">" +
      XmlEscape(Description(report, words)) +
      "</desc>\n"
      "<defs><pattern id=\"forecast-hatch\" width=\"6\" height=\"6\" "
      "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
      "<rect class=\"hatch-back\" width=\"6\" height=\"6\" "
      "fill=\"#ffffff\"/>"
      "<line class=\"hatch-line\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" "
      "stroke=\"" +
      std::string(kMeasuredColour) +
      "\" stroke-width=\"3\"/></pattern></defs>\n"
      "<rect class=\"chart-back\" width=\"100%\" height=\"100%\" "
      "fill=\"#ffffff\"/>\n";
}

// The grid lines at the use axis's round values, under the bars.
void AddGrid(std::string& svg, const UseScale& scale) {
  svg += "<g class=\"grid\" stroke=\"#dddddd\" stroke-width=\"1\">\n";
  for (int i = 0; i * scale.step <= scale.top * (1 + 1e-9); ++i) {
    const double y = scale.Y(i * scale.step);
    svg += "<line x1=\"" + Num(kPlotLeft) + "\" y1=\"" + Num(y) + "\" x2=\"" +
           Num(kPlotRight) + "\" y2=\"" + Num(y) + "\"/>\n";
  }
  svg += "</g>\n";
}

// The use axis's labels at the grid lines, on the left.
void AddUseAxis(std::string& svg, const UseScale& scale, const Words& words,
                const ReportUnits& units) {
  svg += "<g class=\"use-axis\" font-size=\"" + Num(kLabelFontSize) +
         "\" fill=\"#444444\">\n";
  for (int i = 0; i * scale.step <= scale.top * (1 + 1e-9); ++i) {
    const double y = scale.Y(i * scale.step);
    Text(svg, "tick-label", kPlotLeft - 6, y + 4, "end",
         words.Tick(i * scale.step, scale.step));
  }
  Text(svg, "axis-title", 0, 0, "middle",
       FilledIn(words.Tr("Use ({unit})"), {{"unit", units.use}}),
       " transform=\"translate(18 " + Num((kPlotTop + kPlotBottom) / 2) +
           ") rotate(-90)\"");
  svg += "</g>\n";
}

// Period |i|'s bar: the measured part below, the estimated part above,
// the forecast hatched on top, the year before outlined to the left and a
// mark for anomalies.
void AddBar(std::string& svg, const UseReport& report, size_t i,
            const UseScale& scale, const BarSlots& slots, const Words& words) {
  const PeriodUse& period = report.periods[i];
  const double bar_width = slots.bar_width;
  const double use = std::isfinite(period.use) ? period.use : 0;
  const double estimated = std::clamp(period.estimated_use, 0.0, use);
  const double x = slots.X(i);
  const double measured_top = scale.Y(use - estimated);
  const double bar_top = scale.Y(use);
  // Each bar a stop of the keyboard, named by its title.
  svg += "<g class=\"period\" data-period=\"" + XmlEscape(period.name) +
         "\" tabindex=\"0\" role=\"img\">\n<title>" +
         XmlEscape(BarName(report, period, use, words)) + "</title>\n";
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
             const BarSlots& slots, const Words& words) {
  svg += "<g class=\"bars\">\n";
  for (size_t i = 0; i < slots.count; ++i) {
    AddBar(svg, report, i, scale, slots, words);
  }
  svg += "</g>\n";
}

// A mark above the plot at each event, with a dashed line down to the
// top of its period's bar. True when any event has a mark.
bool AddEventMarks(std::string& svg, const UseReport& report,
                   const UseScale& scale, const BarSlots& slots,
                   const Words& words) {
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
        event.value ? " " + words.Number(*event.value) : "";
    const std::string old_value =
        event.old_value
            ? ", " + FilledIn(words.Tr("the old meter's final {value}"),
                              {{"value", words.Number(*event.old_value)}})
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
                 const BarSlots& slots, const Words& words) {
  svg += "<line class=\"axis-line\" x1=\"" + Num(kPlotLeft) + "\" y1=\"" +
         Num(kPlotBottom) + "\" x2=\"" + Num(kPlotRight) + "\" y2=\"" +
         Num(kPlotBottom) + "\" stroke=\"#444444\" stroke-width=\"1\"/>\n";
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
       "middle", AxisTitle(report.by, words));
  svg += "</g>\n";
  if (slots.count == 0) {
    Text(svg, "empty", (kPlotLeft + kPlotRight) / 2,
         (kPlotTop + kPlotBottom) / 2, "middle",
         words.Tr("No use in this range"),
         " font-size=\"14\" fill=\"#5b6570\"");
  }
}

// With temperatures, the heating degree days of each period as a line
// over the bars, on an axis of their own labelled inside the plot's right
// edge and titled above it, so that a month of more use shows whether it
// was a colder one.
void AddDegreeDays(std::string& svg, const UseReport& report,
                   const BarSlots& slots, const Words& words) {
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
  svg += "<g class=\"degree-days\" font-size=\"" + Num(kLabelFontSize) +
         "\" fill=\"" + std::string(kDegreeDayColour) + "\">\n";
  for (int i = 0; i * scale.step <= scale.top * (1 + 1e-9); ++i) {
    // Over the bars, on a halo of the ground's colour.
    Text(svg, "degree-day-tick", kPlotRight - 2, scale.Y(i * scale.step) - 3,
         "end", words.Tick(i * scale.step, scale.step),
         " stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\"");
  }
  Text(svg, "axis-title", kPlotRight, kPlotTop - 20, "end",
       words.Tr("Degree days (Kd)"));
  std::string points;
  for (size_t i = 0; i < slots.count; ++i) {
    const PeriodUse& period = report.periods[i];
    const double degree_days =
        std::isfinite(period.degree_days) ? period.degree_days : 0;
    const double x = kPlotLeft + (i + 0.5) * slots.slot;
    const double y = scale.Y(degree_days);
    if (!points.empty()) points += ' ';
    points += Num(x) + "," + Num(y);
    svg += "<circle class=\"degree-day\" data-period=\"" +
           XmlEscape(period.name) + "\" cx=\"" + Num(x) + "\" cy=\"" + Num(y) +
           "\" r=\"" + Num(std::clamp(slots.slot / 4, 1.0, 3.0)) +
           "\"><title>" +
           XmlEscape(FilledIn(words.Tr("{period}: {degree_days} degree days"),
                              {{"period", period.name},
                               {"degree_days", words.Number(degree_days)}})) +
           "</title></circle>\n";
  }
  svg += "<polyline class=\"degree-day-line\" points=\"" + points +
         "\" fill=\"none\" stroke=\"" + kDegreeDayColour +
         "\" stroke-width=\"1.5\"/>\n</g>\n";
}

// The legend under the plot from the title's left, in rows of as many entries
// as a phone's width shows: an entry for each kind of mark the chart can have.
void AddLegend(std::string& svg, const UseReport& report, bool has_event_marks,
               const Words& words) {
  svg += "<g class=\"legend\" font-size=\"" + Num(kLabelFontSize) +
         "\" fill=\"#444444\">\n";
  // Each swatch has the class of what it stands for, which the page's
  // stylesheet colours.
  struct Entry {
    std::string label;
    const char* colour;
    const char* css_class;
  };
  std::vector<Entry> entries = {
      {words.Tr("measured"), kMeasuredColour, "legend-swatch measured"},
      {words.Tr("estimated"), kEstimatedColour, "legend-swatch estimated"},
      {words.Tr("anomaly"), kAnomalyColour, "legend-swatch anomaly"}};
  if (report.has_forecast) {
    entries.push_back(
        {words.Tr("forecast"), kForecastFill, "legend-swatch forecast"});
  }
  if (has_event_marks) {
    entries.push_back(
        {words.Tr("event"), kEventColour, "legend-swatch event-mark"});
  }
  if (report.has_previous) {
    entries.push_back(
        {words.Tr("year before"), "none", "legend-swatch previous"});
  }
  if (report.has_temperatures) {
    entries.push_back({words.Tr("degree days"), kDegreeDayColour,
                       "legend-swatch degree-day"});
  }
  const std::size_t rows = (entries.size() + kLegendPerRow - 1) / kLegendPerRow;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    const double x =
        kTitleLeft + kLegendEntryWidth * static_cast<double>(i % kLegendPerRow);
    const double legend_y =
        kHeight - 8 - 17 * static_cast<double>(rows - 1 - i / kLegendPerRow);
    if (std::string_view(entry.colour) == "none") {
      svg += "<rect class=\"" + std::string(entry.css_class) + "\" x=\"" +
             Num(x + 0.5) + "\" y=\"" + Num(legend_y - 8.5) +
             "\" width=\"11\" height=\"9\" fill=\"none\" stroke=\"" +
             kPreviousColour + "\" stroke-width=\"1\"/>\n";
    } else {
      Rect(svg, entry.css_class, x, legend_y - 9, 12, 10, entry.colour);
    }
    Text(svg, "legend-label", x + 16, legend_y, "start", entry.label);
  }
  svg += "</g>\n";
}

// The parts a narrow screen keeps in view while the bars scroll: the
// title, the use axis and the legend, in a group of its own that a page
// can draw again over the scrolled chart (kChartFrameId). Its grounds are
// bands of no colour here; such a copy gives them the page's.
void AddFrame(std::string& svg, const UseReport& report, const ChartText& text,
              const Words& words, const UseScale& scale, bool has_event_marks) {
  svg += "<g id=\"" + std::string(kChartFrameId) + "\" class=\"frame\">\n";
  const std::string band = "<rect class=\"frame-back\" fill=\"none\" ";
  svg += band + "width=\"" + Num(kWidth) + "\" height=\"" +
         Num(kTitleBandBottom) + "\"/>\n";
  svg += band + "width=\"" + Num(kPlotLeft - 2) + "\" height=\"" +
         Num(kHeight) + "\"/>\n";
  svg += band + "y=\"" + Num(kLegendBandTop) + "\" width=\"" + Num(kWidth) +
         "\" height=\"" + Num(kHeight - kLegendBandTop) + "\"/>\n";
  TitleText(svg, TitleLines(report, words));
  Text(svg, "subtitle", kPlotRight, 22, "end", text.subtitle,
       " font-size=\"" + Num(kLabelFontSize) + "\" fill=\"#555555\"");
  AddUseAxis(svg, scale, words, report.units);
  AddLegend(svg, report, has_event_marks, words);
  svg += "</g>\n";
}

}  // namespace

std::string UseChartSvg(const UseReport& report, const ChartText& text) {
  if (static_cast<long long>(report.periods.size()) > kMaxChartPeriods) {
    throw std::length_error("too many periods for a chart");
  }
  const Words words(text, report.units);
  const UseScale scale = ScaleOf(report);
  const BarSlots slots = SlotsOf(report);
  std::string svg;
  AddHead(svg, report, words);
  AddGrid(svg, scale);
  AddBars(svg, report, scale, slots, words);
  const bool has_event_marks = AddEventMarks(svg, report, scale, slots, words);
  AddDegreeDays(svg, report, slots, words);
  AddTimeAxis(svg, report, slots, words);
  AddFrame(svg, report, text, words, scale, has_event_marks);
  svg += "</svg>\n";
  return svg;
}

void WriteUseChart(const std::string& path, const UseReport& report,
                   const ChartText& text) {
  WriteFileReplacing(path, UseChartSvg(report, text));
}

}  // namespace torvalin
