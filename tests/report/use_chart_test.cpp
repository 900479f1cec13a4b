/*
 * Checks the SVG chart drawn from a use report. The tests mostly feed reading lines to a
 * collector, build a report from what it finishes with, draw the chart and parse it back into
 * bars, labels and events, which are then compared with the report or with figures worked out by
 * hand. What is a matter of markup, such as roles, colours and the frame, is looked up in the raw
 * SVG text instead. Where a chart's rendering is checked as well, that comes before the parsing.
 */
#include "report/use_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/svg_chart.h"
#include "support/temp_folder.h"
#include "text/decimal_number.h"
#include "text/markup_escape.h"

namespace torvalin {
namespace {

using testing::ParseChart;
using testing::ParsedChart;

// Runs the lines through the collector in the order given and sets only the kind of period, so the
// other report options stay at their defaults.
UseReport ReportOf(const std::vector<std::string>& lines, PeriodKind by) {
  ReadingsCollector collector;
  for (const std::string& line : lines) collector.AddLine(line);
  ReportOptions options;
  options.by = by;
  return BuildReport(collector.Finish(), options);
}

// A year of readings, one a day, with gaps and a fall: months that differ.
std::vector<std::string> YearOfReadings() {
  std::vector<std::string> lines = {"Date;Value"};
  double value = 1000;
  Day day = *ParseDateText("2023-12-31");
  // Goes from 2023-12-31 to 2024-12-31, 367 days, as 2024 is a leap year. The day advances in the
  // loop's header, so a skipped reading does not shift the dates after it.
  for (int i = 0; i <= 366; ++i, day += std::chrono::days(1)) {
    // Adds between 1 and 6.9 a day in a cycle of 60 days, which does not line up with the months
    // and so gives them different uses.
    value += 1 + (i % 60) / 10.0;
    // The value has already grown when the reading is left out, so the next reading holds the use
    // of both days. The first gap, i = 44, is 2024-02-13.
    if (i % 45 == 44) continue;  // a missed day: estimated
    lines.push_back(DateText(day) + ";" + std::to_string(value));
  }
  lines.push_back("2024-06-30;10");  // replaces a day with a fall
  return lines;
}

// Compares the drawn bars with the report in the units of the chart's own axis, so the test
// doesn't depend on where the plot area lies or which step the axis chose.
TEST(UseChartTest, DrawsABarPerPeriodToScaleWithItsEstimatedShare) {
  const UseReport report = ReportOf(YearOfReadings(), PeriodKind::kMonth);
  const std::string svg = UseChartSvg(report, {"Values.csv", ","});
  testing::ExpectRenders(svg);
  const ParsedChart chart = ParseChart(svg);
  EXPECT_EQ(chart.width, 800);
  EXPECT_EQ(chart.height, 400);

  // Fatal, as the bars are later matched with the report's periods by index.
  ASSERT_EQ(chart.bars.size(), report.periods.size());
  ASSERT_GE(chart.bars.size(), 12u);
  // Round ticks from 0, evenly spaced, the top one above the highest bar.
  ASSERT_GE(chart.tick_labels.size(), 3u);
  EXPECT_EQ(chart.tick_labels[0].text, "0");
  // The labels start at 0, so the second one is the step itself.
  const double step = std::stod(chart.tick_labels[1].text);
  // Brings the step between 1 and 10: for 50, log10 is about 1.7, its floor is 1, and 50 / 10
  // gives 5.
  const double mantissa = step / std::pow(10, std::floor(std::log10(step)));
  EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 2.5 ||
              mantissa == 5)
      << step;
  for (size_t i = 0; i < chart.tick_labels.size(); ++i) {
    EXPECT_NEAR(std::stod(chart.tick_labels[i].text), i * step, 1e-9);
  }
  double highest = 0;
  for (const PeriodUse& period : report.periods) {
    highest = std::max(highest, period.use);
  }
  // The axis must reach the highest bar, or that bar would be drawn out past the last tick.
  EXPECT_GE(std::stod(chart.tick_labels.back().text), highest);

  // The bars' heights follow the axis (to the drawing's rounding of a
  // hundredth of a pixel), the measured and the estimated parts alike.
  const double pixels_per_unit =
      (chart.tick_labels[0].y - chart.tick_labels.back().y) /
      std::stod(chart.tick_labels.back().text);
  // The scale comes out positive because y grows downwards in SVG, which gives the tick for 0 the
  // largest y.
  for (size_t i = 0; i < chart.bars.size(); ++i) {
    const testing::ChartBar& bar = chart.bars[i];
    const PeriodUse& period = report.periods[i];
    EXPECT_EQ(bar.period, period.name);
    // A period's use includes its estimated use, so the measured part is what remains. The
    // tolerance of 0.03 leaves room for several coordinates that are each rounded to 0.01.
    EXPECT_NEAR(bar.measured,
                (period.use - period.estimated_use) * pixels_per_unit, 0.03)
        << bar.period;
    EXPECT_NEAR(bar.estimated, period.estimated_use * pixels_per_unit, 0.03)
        << bar.period;
    EXPECT_EQ(bar.anomaly, period.anomalies > 0) << bar.period;
    if (i > 0) {
      // Each bar starts to the right of the previous bar's end, so the bars keep the order of the
      // periods and never touch.
      EXPECT_GT(bar.x, chart.bars[i - 1].x + chart.bars[i - 1].width);
    }
  }
  EXPECT_TRUE(chart.bars[6].anomaly) << "the fall in June";
  EXPECT_GT(chart.bars[1].estimated, 0) << "a missed day in February";

  // Every month is named, and the title gives the total.
  ASSERT_EQ(chart.period_labels.size(), report.periods.size());
  EXPECT_EQ(chart.period_labels[0].text, report.periods[0].name);
  EXPECT_EQ(chart.title, "Use per month: total " +
                             FormatTwoDecimals(report.total.use, ",") + " m³");
  EXPECT_EQ(chart.subtitle, "Values.csv");
}

// Covers a catalogue that changes the order of a sentence and knows only some of the words,
// together with the number format of the language.
TEST(UseChartTest, SpeaksThePagesLanguageWithItsWordsAndNumbers) {
  ReadingsCollector collector;
  for (const char* line :
       {"Date;Value", "2024-01-01;1000", "2024-01-31;2234.56"}) {
    collector.AddLine(line);
  }
  ReportOptions options;
  options.by = PeriodKind::kMonth;
  // A factor of 1 makes the energy equal to the use, 1234.56, and the price of 0.1 makes the cost
  // 123.456, shown rounded as 123,46.
  options.factor = 1;
  options.price = 0.1;
  const UseReport report = BuildReport(collector.Finish(), options);
  // A catalogue of a few words; what it lacks stays English.
  const auto words = [](std::string_view english) -> std::string_view {
    // The whole pattern is the key, with its placeholders in it, so a translation can move them.
    // Here the use comes first and the period last.
    if (english == "Use per {period}: total {use}") {
      return "{use} Verbrauch je {period}";
    }
    if (english == "month") return "Monat";
    if (english == "measured") return "gemessen";
    // Handing back the English text is how this catalogue says it has no translation.
    return english;
  };
  ChartText text{"Werte.csv", ","};
  text.language = Language::kGerman;
  text.words = words;
  const std::string svg = UseChartSvg(report, text);
  testing::ExpectRenders(svg);
  const ParsedChart chart = ParseChart(svg);
  // Its own order, the thousands grouped, money as German writes it.
  EXPECT_EQ(chart.title,
            "1.234,56 m³ Verbrauch je Monat, energy 1.234,56 kWh, "
            "cost 123,46\u00A0€");
  EXPECT_NE(
      std::find(chart.all_texts.begin(), chart.all_texts.end(), "gemessen"),
      chart.all_texts.end());
  // The catalogue has no word for this one, so the English must appear beside the translated
  // "gemessen".
  EXPECT_NE(
      std::find(chart.all_texts.begin(), chart.all_texts.end(), "estimated"),
      chart.all_texts.end());
  // Looks in the raw SVG for the start of the month's own title, which must use the same grouping
  // and no-break space as the chart's title.
  EXPECT_NE(svg.find("<title>2024-01: use 1.234,56 m³, energy 1.234,56 kWh, "
                     "cost 123,46\u00A0€;"),
            std::string::npos)
      << svg;
  // Without a language the report's numbers stand: no groups, its mark.
  const ParsedChart plain = ParseChart(UseChartSvg(report, {"", ","}));
  // Drawn from the same report, so only the writing differs: 1234,56 has no thousands mark, and an
  // ordinary space stands before the euro sign.
  EXPECT_EQ(plain.title,
            "Use per month: total 1234,56 m³, energy 1234,56 kWh, "
            "cost 123,46 €");
}

// Days and weeks give more periods than there is room to name, so some names are left out. The
// test checks that those kept are in order, stay inside the chart and leave a gap between them.
TEST(UseChartTest, ThinsThePeriodNamesSoThatTheyNeverOverlap) {
  for (PeriodKind by : {PeriodKind::kDay, PeriodKind::kWeek}) {
    const UseReport report = ReportOf(YearOfReadings(), by);
    const std::string svg = UseChartSvg(report, {"", "."});
    testing::ExpectRenders(svg);
    const ParsedChart chart = ParseChart(svg);
    ASSERT_EQ(chart.bars.size(), report.periods.size());
    // Guards against passing by naming hardly anything, while the next check makes sure that some
    // names were left out at all.
    ASSERT_GE(chart.period_labels.size(), 5u);
    EXPECT_LT(chart.period_labels.size(), report.periods.size());
    // The width of a name in DejaVu Sans, which rsvg-convert draws with
    // here (a digit 0.636 em, "-" 0.361 em, "W" 0.989 em); the labels are
    // centred and 12 px high.
    auto width = [](const std::string& name) {
      // A day such as 2024-01-01 has 8 digits and 2 hyphens: 5.088 + 0.722 = 5.81 em, or about
      // 69.7 px at 12 px.
      double em = 0;
      for (char c : name) em += c == 'W' ? 0.989 : c == '-' ? 0.361 : 0.636;
      return em * 12;
    };
    // Kept across the labels and never set back, so the search for each name goes on from where
    // the last one was found.
    size_t next_period = 0;
    for (size_t i = 0; i < chart.period_labels.size(); ++i) {
      const testing::ChartLabel& label = chart.period_labels[i];
      // Each label is the name of a later period than the one before.
      while (next_period < report.periods.size() &&
             report.periods[next_period].name != label.text) {
        ++next_period;
      }
      // Running off the end means that the label is no period's name, or that it repeats or comes
      // before an earlier label.
      ASSERT_LT(next_period, report.periods.size()) << label.text;
      // Steps past the period just matched, so that a second label with the same name cannot match
      // it again.
      ++next_period;
      // A label is centred on its x, so half its width lies on each side. The first must not stick
      // out on the left nor the last on the right.
      EXPECT_GE(label.x - width(label.text) / 2, 0);
      EXPECT_LE(label.x + width(label.text) / 2, chart.width) << label.text;
      if (i > 0) {
        const testing::ChartLabel& before = chart.period_labels[i - 1];
        // Two centred labels are apart when their centres are at least half of both widths apart.
        // The 2 adds a gap in pixels, so two day names need about 71.7 px.
        EXPECT_GE(label.x - before.x,
                  (width(label.text) + width(before.text)) / 2 + 2)
            << before.text << " and " << label.text;
      }
    }
  }
}

TEST(UseChartTest, AHugeUseKeepsItsDigitsInTheTitle) {
  // Past any meter's reading, which LoadReadings refuses: given as it is.
  ReportOptions options;
  options.by = PeriodKind::kMonth;
  // The readings are handed to BuildReport directly, without the collector. Taking 1 from 1e307
  // changes nothing in a double, so the total is exactly 1e307.
  const UseReport report = BuildReport({{*ParseDateText("2024-01-31"), 1},
                                        {*ParseDateText("2024-02-01"), 1e307}},
                                       options);
  const std::string svg = UseChartSvg(report, {"Values.csv", "."});
  testing::ExpectRenders(svg);
  const ParsedChart chart = ParseChart(svg);
  const std::string lead = "Use per month: total ";
  // Searching backwards from position 0 can match only there, which makes this a test for a
  // prefix.
  ASSERT_EQ(chart.title.rfind(lead, 0), 0u) << chart.title;
  const std::string unit = " m³";
  ASSERT_TRUE(chart.title.ends_with(unit)) << chart.title;
  // What stands between the lead and the unit is parsed back and must give exactly the same
  // double, so no digit that matters was lost.
  EXPECT_EQ(ParseDecimalNumber(chart.title.substr(
                lead.size(), chart.title.size() - lead.size() - unit.size())),
            1e307);
  // A double ends near 1.8e308, so even multiplying this use by 100 would overflow to infinity. No
  // text of the chart may show such a result.
  for (const std::string& text : chart.all_texts) {
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_EQ(text.find("INF"), std::string::npos) << text;
  }
}

TEST(UseChartTest, EscapesEveryText) {
  const UseReport report =
      ReportOf({"2024-03-01;1", "2024-03-02;2"}, PeriodKind::kDay);
  // The "&amp;" at the end is plain text here and must come back as those five characters, so its
  // ampersand has to be escaped again like any other.
  const std::string subtitle = "a&b <c> \"d\" 'e'.csv &amp;";
  // The decimal mark is a text from outside too. Made of markup characters, it shows whether the
  // numbers are escaped as the subtitle is.
  const std::string svg = UseChartSvg(report, {subtitle, "<&>"});
  testing::ExpectRenders(svg);
  const ParsedChart chart = ParseChart(svg);
  EXPECT_EQ(chart.subtitle, subtitle);
  EXPECT_EQ(chart.title, "Use per day: total 1<&>00 m³");
  EXPECT_EQ(XmlEscape("<a href='x'>&\"</a>"),
            "&lt;a href=&apos;x&apos;&gt;&amp;&quot;&lt;/a&gt;");

  // Bytes that are no UTF-8 (an encoded surrogate, a Windows-1252 byte),
  // and characters XML 1.0 forbids: the chart still parses.
  const std::string fffd = "\xEF\xBF\xBD";
  // Each byte that is not valid UTF-8 becomes one U+FFFD: three for the encoded surrogate, one for
  // the lone \xE4. The control character \x01 and U+FFFE are well encoded but not allowed in XML,
  // and they are dropped without a replacement.
  const std::string mended =
      UseChartSvg(report, {"\xED\xA0\x80 M\xE4rz\x01\xEF\xBF\xBE.csv", "."});
  testing::ExpectRenders(mended);
  EXPECT_EQ(ParseChart(mended).subtitle,
            fffd + fffd + fffd + " M" + fffd + "rz.csv");
}

TEST(UseChartTest, DrawsAtMostKMaxChartPeriods) {
  UseReport report =
      ReportOf({"2024-03-01;1", "2024-03-02;2"}, PeriodKind::kDay);
  // Two readings make a single period, and copies of it fill the report up to the limit without
  // needing a thousand days of readings.
  report.periods.resize(kMaxChartPeriods, report.periods.front());
  const std::string svg = UseChartSvg(report, {"", "."});
  // Written as a number and not as the constant, so a change of the limit has to be made here too.
  EXPECT_EQ(ParseChart(svg).bars.size(), 1000u);
  // One period more than the limit is refused as a whole. The chart is not cut short to the
  // periods that fit.
  report.periods.push_back(report.periods.front());
  EXPECT_THROW(UseChartSvg(report, {"", "."}), std::length_error);
}

// A header without readings gives no periods, so there is no highest bar to scale the axis by. The
// chart must still have a title with a total of zero and an axis.
TEST(UseChartTest, AnEmptyReportStillGivesAChart) {
  const UseReport report = ReportOf({"Date;Value"}, PeriodKind::kMonth);
  const std::string svg = UseChartSvg(report, {"Values.csv", ","});
  testing::ExpectRenders(svg);
  const ParsedChart chart = ParseChart(svg);
  EXPECT_TRUE(chart.bars.empty());
  EXPECT_TRUE(chart.period_labels.empty());
  EXPECT_EQ(chart.title, "Use per month: total 0,00 m³");
  // Two ticks are the least that show a scale. An axis worked out from a highest use of 0 could
  // collapse to one.
  EXPECT_GE(chart.tick_labels.size(), 2u);
}

TEST(UseChartTest, IsWrittenWholeOrNotAtAll) {
  testing::TempFolder folder;
  const UseReport report =
      ReportOf({"2024-03-01;1", "2024-03-02;2"}, PeriodKind::kDay);
  // The file exists beforehand, so the write has to replace its content and not merely create it.
  const std::string path = folder.Write("chart.svg", "old");
  WriteUseChart(path, report, {"", "."});
  const std::string svg = testing::ReadBytes(path);
  EXPECT_EQ(svg, UseChartSvg(report, {"", "."}));
  testing::ExpectRenders(svg);
  EXPECT_EQ(ParseChart(svg).bars.size(), 1u);
  // Nothing else may lie beside the chart, such as a temporary file left over from the writing.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"chart.svg"});

  // The folder in this path does not exist, so the file cannot be created. The next check shows
  // that the failed write neither made the folder nor touched the chart already there.
  EXPECT_THROW(WriteUseChart(folder.Path("missing/chart.svg"), report, {}),
               EFCreateError);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"chart.svg"});
}

TEST(UseChartTest,
     DrawsTheYearBeforeOutlinedBesideEachBarAndTheForecastHatched) {
  // 1 a day through 2023, 2 a day from 2024 to 2024-03-10.
  std::vector<std::string> lines;
  double value = 100;
  for (Day day = *ParseDateText("2022-12-31");
       day <= *ParseDateText("2024-03-10"); day += std::chrono::days(1)) {
    lines.push_back(DateText(day) + ";" + std::to_string(value));
    // The reading is stored before the value grows, so the step taken on a day belongs to the next
    // day's use. The last step of 1 leads to the reading of 2023-12-31 and the first step of 2 to
    // that of 2024-01-01.
    value += day < *ParseDateText("2023-12-31") ? 1 : 2;
  }
  ReadingsCollector collector;
  for (const std::string& line : lines) collector.AddLine(line);
  ReportOptions options;
  // The report starts in 2024, but the readings of 2023 are still needed for the comparison and
  // the forecast.
  options.from = ParseDateText("2024-01-01");
  options.compare = true;
  options.forecast = true;
  const UseReport report = BuildReport(collector.Finish(), options);
  const std::string svg = UseChartSvg(report, {"Values.csv", "."});
  testing::ExpectRenders(svg);
  const ParsedChart chart = ParseChart(svg);
  ASSERT_EQ(chart.bars.size(), 3u);
  // The year before used half as much a day (February 2023 had a day
  // less): its bar stands left of each bar, half as high; March's ten
  // days so far stand beside the same ten days of 2023 and are followed
  // by 21 forecast at twice the year before's.
  const double previous_use[] = {31, 28, 10};
  for (size_t i = 0; i < chart.bars.size(); ++i) {
    const testing::ChartBar& bar = chart.bars[i];
    SCOPED_TRACE(bar.period);
    const double use = report.periods[i].use;
    // Pixels per unit taken from the bar itself: January's use of 62 gives its whole height, so
    // the year before's 31 must come to half of it.
    const double scale = (bar.measured + bar.estimated) / use;
    EXPECT_NEAR(bar.previous, previous_use[i] * scale, 0.05);
    EXPECT_LT(bar.previous_x, bar.x);
    if (i + 1 == chart.bars.size()) {
      // Ten days at 2 a day. The forecast is kept out of the period's use and drawn as a part of
      // its own, 42 for the remaining 21 days.
      EXPECT_NEAR(use, 20, 1e-9);
      EXPECT_NEAR(bar.forecast, 21 * 2 * scale, 0.05);
    } else {
      // January and February are complete, so nothing is left to forecast for them.
      EXPECT_EQ(bar.forecast, 0);
    }
  }
  EXPECT_NE(
      std::find(chart.all_texts.begin(), chart.all_texts.end(), "year before"),
      chart.all_texts.end());
  EXPECT_NE(
      std::find(chart.all_texts.begin(), chart.all_texts.end(), "forecast"),
      chart.all_texts.end());
}

// A mark is a line that comes down to the top of the bar of the period its day falls in, together
// with a title that gives the date, kind, value and note.
TEST(UseChartTest, MarksEachEventAboveItsPeriodsBar) {
  ReadingsCollector collector;
  for (const char* line : {"2024-03-01;1000", "2024-03-02;1010", "2024-03-03;5",
                           "2024-03-04;11111", "2024-03-05;12"}) {
    collector.AddLine(line);
  }
  // Kept in a variable because two reports are built from the same readings, one with events and
  // one without.
  const std::vector<Reading> readings = collector.Finish();
  ReportOptions options;
  options.by = PeriodKind::kDay;
  Event change;
  change.day = *ParseDateText("2024-03-03");
  change.kind = EventKind::kMeterChange;
  change.value = 0;
  // Holds markup characters, so the title compared below also shows that notes are escaped in the
  // SVG and come back whole.
  change.note = "new meter <M2>";
  // Only the day is set: an event left at its defaults is of the kind "ignore" and shows neither
  // value nor note in its title.
  Event ignore;
  ignore.day = *ParseDateText("2024-03-04");
  Event before;  // before the first period: no mark
  before.day = *ParseDateText("2024-02-01");
  options.events = EventList({change, ignore, before});
  const std::string svg =
      UseChartSvg(BuildReport(readings, options), {"Values.csv", ","});
  testing::ExpectRenders(svg);
  const ParsedChart chart = ParseChart(svg);
  // The first reading has no earlier one to be compared with, so 1 March has no bar. That puts 3
  // March at index 1 and 4 March at index 2.
  ASSERT_EQ(chart.bars.size(), 4u);  // 2 to 5 March
  // Three events went in, and the one from February is left out instead of being moved to the
  // first bar.
  ASSERT_EQ(chart.events.size(), 2u);
  const struct {
    const char* date;
    const char* event;
    const char* title;
    size_t bar;
  } expected[] = {
      {"2024-03-03", "meter-change",
       "2024-03-03: meter-change 0,00 (new meter <M2>)", 1},
      {"2024-03-04", "ignore", "2024-03-04: ignore", 2},
  };
  for (size_t i = 0; i < chart.events.size(); ++i) {
    const testing::ChartEvent& event = chart.events[i];
    SCOPED_TRACE(event.date);
    EXPECT_EQ(event.date, expected[i].date);
    EXPECT_EQ(event.event, expected[i].event);
    EXPECT_EQ(event.title, expected[i].title);
    EXPECT_TRUE(event.has_mark);
    const testing::ChartBar& bar = chart.bars[expected[i].bar];
    // The line stands over the middle of the bar and ends where the bar begins, so it does not
    // cross it.
    EXPECT_NEAR(event.line_x, bar.x + bar.width / 2, 0.01);
    EXPECT_NEAR(event.line_bottom, bar.top, 0.01);
  }
  EXPECT_NE(std::find(chart.all_texts.begin(), chart.all_texts.end(), "event"),
            chart.all_texts.end());

  // Without events, neither marks nor their legend.
  options.events = EventList();
  const ParsedChart plain =
      ParseChart(UseChartSvg(BuildReport(readings, options), {"", "."}));
  EXPECT_TRUE(plain.events.empty());
  EXPECT_EQ(std::find(plain.all_texts.begin(), plain.all_texts.end(), "event"),
            plain.all_texts.end());
}

// The contrast of two "#rrggbb" colours as WCAG 2.1 defines it.
double Contrast(const std::string& a, const std::string& b) {
  auto luminance = [](const std::string& colour) {
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
      // Reads two hex digits for each of red, green and blue, skipping the "#", and scales them
      // from 0..255 to 0..1.
      const double c =
          std::stoi(colour.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
      // Turns the sRGB value into linear light before weighting it. The weights add up to 1, so
      // white has a luminance of 1 and black 0.
      sum += weights[i] *
             (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  // The lighter colour goes on top whichever argument it was, so the result lies between 1 for
  // equal colours and 1.05 / 0.05 = 21 for black on white.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The first value of attribute |name| in the element that |marker| begins
// (e.g. "<rect class=\"estimated\""), or "" when there is none.
std::string AttributeAfter(const std::string& svg, const std::string& marker,
                           const std::string& name) {
  const size_t at = svg.find(marker);
  if (at == std::string::npos) return "";
  const size_t end = svg.find('>', at);
  // The space in front keeps a name from matching the end of a longer one, as "size" would in
  // "font-size".
  const size_t value = svg.find(" " + name + "=\"", at);
  // A match beyond the closing bracket belongs to a later element and does not count.
  if (value == std::string::npos || value > end) return "";
  // The 3 stands for the space, the equals sign and the opening quote around the name.
  const size_t start = value + name.size() + 3;
  return svg.substr(start, svg.find('"', start) - start);
}

// A year of months with the year before, an anomaly, an event and a
// forecast: every kind of mark.
UseReport EveryKindOfMark() {
  std::vector<std::string> lines = {"Date;Value"};
  double value = 100;
  for (Day day = *ParseDateText("2022-12-31");
       day <= *ParseDateText("2024-03-10"); day += std::chrono::days(1)) {
    // Here the value changes before it is stored, so the reading of 2024-02-10 itself is 50 lower
    // than the day before's. That fall makes February's anomaly.
    value += day == *ParseDateText("2024-02-10")  ? -50
             : day < *ParseDateText("2023-12-31") ? 1
                                                  : 2;
    // The value still grows on the day left out, so January gets an estimated day and loses no
    // use.
    if (day != *ParseDateText("2024-01-15")) {
      lines.push_back(DateText(day) + ";" + std::to_string(value));
    }
  }
  ReadingsCollector collector;
  for (const std::string& line : lines) collector.AddLine(line);
  ReportOptions options;
  options.from = ParseDateText("2024-01-01");
  options.compare = true;
  options.forecast = true;
  // The factor gives each period an energy and the price a cost, which the bars' names are later
  // checked for.
  options.factor = 10;
  options.price = 0.05;
  Event ignore;
  // Lies inside February, so the event has a bar to stand above.
  ignore.day = *ParseDateText("2024-02-20");
  options.events = EventList({ignore});
  return BuildReport(collector.Finish(), options);
}

TEST(UseChartTest, IsAGroupNamedAndDescribedWhoseBarsTheKeyboardReaches) {
  const UseReport report = EveryKindOfMark();
  const std::string svg = UseChartSvg(report, {"Values.csv", ","});
  testing::ExpectRenders(svg);
  const ParsedChart chart = ParseChart(svg);
  ASSERT_EQ(chart.bars.size(), 3u);
  // Cuts out the opening tag alone, so that a role or label on some inner element cannot satisfy
  // the checks below.
  const std::string root = svg.substr(
      svg.find("<svg"), svg.find('>', svg.find("<svg")) - svg.find("<svg"));
  EXPECT_NE(root.find(" role=\"group\""), std::string::npos) << root;
  EXPECT_NE(root.find(" aria-labelledby=\"chart-title\""), std::string::npos);
  EXPECT_NE(root.find(" aria-describedby=\"chart-desc\""), std::string::npos);
  // The id is the one that aria-labelledby points at. The parsed title is plain text and has to be
  // escaped again before it can be found in the SVG.
  EXPECT_NE(svg.find("<title id=\"chart-title\">" + XmlEscape(chart.title) +
                     "</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("<desc id=\"chart-desc\">A bar per month from 2024-01 to "
                     "2024-03, 3 in all"),
            std::string::npos);
  // Each bar: a stop of the keyboard, an image named by its title, which
  // gives its use, energy, cost and the year before's figures.
  for (size_t i = 0; i < report.periods.size(); ++i) {
    const PeriodUse& period = report.periods[i];
    SCOPED_TRACE(period.name);
    const std::string marker =
        "<g class=\"period\" data-period=\"" + period.name + "\"";
    EXPECT_EQ(AttributeAfter(svg, marker, "tabindex"), "0");
    EXPECT_EQ(AttributeAfter(svg, marker, "role"), "img");
    // All of these are read without a further check while the name is put together, so a missing
    // one has to end the test here.
    ASSERT_TRUE(period.cost && period.previous && period.previous->cost &&
                period.change);
    // Puts the expected name together from the report's own figures. A change above 0 gets a plus
    // sign added, while a negative one already brings its minus.
    const std::string name =
        period.name + ": use " + FormatTwoDecimals(period.use, ",") +
        " m\xC2\xB3, energy " + FormatTwoDecimals(*period.energy, ",") +
        " kWh, cost " + FormatTwoDecimals(*period.cost, ",") +
        " \xE2\x82\xAC; the year before " +
        FormatTwoDecimals(period.previous->use, ",") + " m\xC2\xB3, cost " +
        FormatTwoDecimals(*period.previous->cost, ",") +
        " \xE2\x82\xAC, change " + (*period.change > 0 ? "+" : "") +
        FormatTwoDecimals(*period.change, ",") + " %; " +
        std::to_string(period.estimated) + " estimated days, " +
        std::to_string(period.anomalies) + " anomalies";
    // The title must follow the opening tag directly and the tag must hold nothing more, so this
    // fixes the order of the attributes as well.
    EXPECT_NE(svg.find(marker + " tabindex=\"0\" role=\"img\">\n<title>" +
                       XmlEscape(name) + "</title>"),
              std::string::npos)
        << name;
  }
  // Without this and the next check, the names could pass with zeros for estimated days and
  // anomalies alike.
  EXPECT_GT(report.periods[0].estimated, 0) << "the missed day in January";
  EXPECT_GT(report.periods[1].anomalies, 0) << "the fall in February";
}

TEST(UseChartTest, DrawsItsMarksAndTextsInColoursThatStandOutOnWhite) {
  const std::string svg = UseChartSvg(EveryKindOfMark(), {"Values.csv", "."});
  // The contrasts below are all worked out against white, which only means something if the chart
  // paints its own white background.
  EXPECT_EQ(AttributeAfter(svg, "<rect class=\"chart-back\"", "fill"),
            "#ffffff");
  const struct {
    const char* marker;  // the element's start
    const char* paint;   // the attribute its colour is in
    double least;        // 3 : 1 for a mark, 4.5 : 1 for a text
  } cases[] = {
      {"<rect class=\"measured\"", "fill", 3},
      {"<rect class=\"estimated\"", "fill", 3},
      {"<path class=\"anomaly\"", "fill", 3},
      {"<rect class=\"previous\"", "stroke", 3},
      {"<path class=\"event-mark\"", "fill", 3},
      {"<line class=\"event-line\"", "stroke", 3},
      {"<line class=\"hatch-line\"", "stroke", 3},
      {"<line class=\"axis-line\"", "stroke", 3},
      {"<text class=\"title\"", "fill", 4.5},
      {"<text class=\"subtitle\"", "fill", 4.5},
      {"<g class=\"use-axis\"", "fill", 4.5},
      {"<g class=\"time-axis\"", "fill", 4.5},
      {"<g class=\"legend\"", "fill", 4.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    // Finds the first element of each kind, so a missing mark yields an empty text and fails the
    // length check instead of going unnoticed.
    const std::string colour = AttributeAfter(svg, c.marker, c.paint);
    // Contrast reads exactly the form "#rrggbb". A short form or a colour name has to stop here,
    // before its digits are cut out.
    ASSERT_EQ(colour.size(), 7u) << colour;
    EXPECT_GE(Contrast(colour, "#ffffff"), c.least) << colour;
  }
  // The labels at least 12 px where the chart is drawn at its own size.
  for (const char* marker : {"<g class=\"use-axis\"", "<g class=\"time-axis\"",
                             "<g class=\"legend\"", "<text class=\"subtitle\"",
                             "<tspan class=\"title-figures\""}) {
    SCOPED_TRACE(marker);
    const std::string size = AttributeAfter(svg, marker, "font-size");
    // Fatal, because std::stod throws on an empty text, which is what a missing element or
    // attribute gives.
    ASSERT_FALSE(size.empty());
    EXPECT_GE(std::stod(size), 12);
  }
}

TEST(UseChartTest, KeepsTheTitleTheUseAxisAndTheLegendInAFrameOfTheirOwn) {
  const std::string svg = UseChartSvg(EveryKindOfMark(), {"Values.csv", "."});
  const size_t frame = svg.find("<g id=\"" + std::string(kChartFrameId) + "\"");
  ASSERT_NE(frame, std::string::npos);
  // The frame is the document's last part: drawn over the bars, holding
  // the texts a narrow screen keeps in view and none of the bars.
  const std::string rest = svg.substr(frame);
  for (const char* part :
       {"<text class=\"title\"", "<g class=\"use-axis\"", "<g class=\"legend\"",
        "<rect class=\"frame-back\" fill=\"none\""}) {
    EXPECT_NE(rest.find(part), std::string::npos) << part;
    // The first match in the whole document equals the first one from the frame on only when there
    // is none before it, so no second copy is drawn among the bars.
    EXPECT_EQ(svg.find(part), svg.find(part, frame)) << part << " outside";
  }
  // The bars and the grid lines must stay outside, or they would be kept in view with the frame
  // instead of moving beneath it.
  EXPECT_EQ(rest.find("<g class=\"period\""), std::string::npos);
  EXPECT_EQ(rest.find("<g class=\"grid\""), std::string::npos);
}

}  // namespace
}  // namespace torvalin
