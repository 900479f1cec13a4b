/*
 * Compares the rendered HTML of the dashboard with exact fragments, so markup, wording, number
 * formats and link targets are all held fixed here. Most tests take the same path: readings and
 * options go into BuildOverview, SetTabWindow may then move one tab's days, and RenderFigures
 * writes the result for a tab and a language. The table test fills the Overview by hand instead,
 * to reach values that readings would not give. The last tests cover RenderPage, which puts the
 * figures, the last collection and its form together.
 */
#include "dashboard/page_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "dashboard/overview.h"
#include "readings/events.h"
#include "readings/readings.h"
#include "report/temperatures.h"

namespace torvalin {
namespace {

// One reading a day from 2024-01-01 to 2024-04-30, 121 in all, rising evenly from 100 to 400 by
// 2.5 a day. Many expected figures below follow from these numbers: index 91 is 1 April, and a
// full 30-day month uses 75.
std::vector<Reading> Readings() {
  std::vector<Reading> readings;
  const Day first = *ParseDateText("2024-01-01");
  for (int i = 0; i <= 120; ++i) {
    readings.push_back({first + std::chrono::days(i), 100.0 + 2.5 * i});
  }
  return readings;
}

// Counts matches that don't overlap. The pattern is a regular expression, so question marks and
// brackets meant literally must be escaped by the caller. The expression needs a name of its own,
// because the iterators keep a pointer to it while they run.
long Count(const std::string& text, const std::string& pattern) {
  const std::regex expression(pattern);
  return std::distance(
      std::sregex_iterator(text.begin(), text.end(), expression),
      std::sregex_iterator());
}

TEST(RenderFigures, KeepsThePageContractForEveryTab) {
  ReportOptions options;
  const Overview overview =
      BuildOverview(Readings(), options, *ParseDateText("2024-05-01"));
  // One overview holds the reports of all tabs; the tab passed to RenderFigures picks which of
  // them becomes the chart and the table.
  for (PeriodKind by : kTabs) {
    const std::string html =
        RenderFigures(overview, by, "Log.csv", Language::kEnglish);
    const std::string name(PeriodKindName(by));
    SCOPED_TRACE(name);
    EXPECT_EQ(Count(html, "<nav id=\"tabs\""), 1);
    // The closing quote right after the tab's name matters: it keeps links that carry further
    // query fields out of the count.
    EXPECT_EQ(Count(html, "<a data-by=\"[a-z]+\" href=\"/\\?by=[a-z]+\""), 5);
    EXPECT_EQ(Count(html, "aria-current=\"page\""), 1);
    EXPECT_NE(html.find("<a data-by=\"" + name + "\" href=\"/?by=" + name +
                        "\" aria-current=\"page\">"),
              std::string::npos);
    EXPECT_EQ(
        Count(html, "<figure id=\"chart\"><div class=\"chart-scroll\"><svg "),
        1);
    // The chart stands inline in the page, where the XML declaration of a standalone SVG file has
    // no place.
    EXPECT_EQ(html.find("<?xml"), std::string::npos);
    // A bar and a table row per period of the tab's report.
    const long periods =
        static_cast<long>(overview.tabs[TabIndex(by)].periods.size());
    // Without this check an empty report would satisfy the two counts below with zero bars and
    // zero rows.
    EXPECT_GT(periods, 0);
    EXPECT_EQ(Count(html, "<g class=\"period\""), periods);
    // Cuts out the body of the table, so that the heading row and the total in the footer don't
    // count as periods.
    const std::string body = html.substr(
        html.find("<tbody>"), html.find("</tbody>") - html.find("<tbody>"));
    EXPECT_EQ(Count(body, "<tr>"), periods);
    // The rows in the report's order, each named as the report names it;
    // the period still open says up to which day it counts (the last
    // reading, 2024-04-30, a Tuesday: April is closed, its week is not).
    const bool open = by == PeriodKind::kWeek || by == PeriodKind::kYear ||
                      by == PeriodKind::kBill;
    EXPECT_EQ(Count(body, "<small class=\"open\">to 30 Apr</small>"),
              open ? 1 : 0);
    std::string names;
    // Days newest first.
    std::vector<PeriodUse> in_order = overview.tabs[TabIndex(by)].periods;
    // The overview is const and keeps its days oldest first, so the copy is turned round to match
    // what the day tab shows.
    if (by == PeriodKind::kDay) std::reverse(in_order.begin(), in_order.end());
    // Builds one long pattern with the row headings in order and anything between them. The gap is
    // written [\s\S]* because a dot would stop at a line break. The visible label is matched
    // loosely by [^<]*, since it may differ from the name in data-period. The name goes in
    // unescaped, so it must hold no character with a meaning in a regular expression.
    for (const auto& period : in_order) {
      names += "<tr><th scope=\"row\" data-period=\"" + period.name +
               "\">[^<]*" +
               (period.open_until ? " <small class=\"open\">to 30 Apr</small>"
                                  : "") +
               "</th>[\\s\\S]*";
    }
    EXPECT_TRUE(std::regex_search(body, std::regex(names)));
    // The table carries data-from just when the overview knows a first day for the tab; both
    // directions are checked.
    const auto& from = overview.tab_from[TabIndex(by)];
    EXPECT_EQ(html.find("data-from=\"") != std::string::npos, from.has_value());
    if (from) {
      EXPECT_NE(html.find("<table id=\"periods\" data-from=\"" +
                          DateText(*from) + "\">"),
                std::string::npos);
    }
    EXPECT_EQ(Count(html, "<section id=\"summary\">"), 1);
  }
}

TEST(RenderFigures, SummaryHasTheLastReadingAndTheSpans) {
  ReportOptions options;
  const Overview overview =
      BuildOverview(Readings(), options, *ParseDateText("2024-05-03"));
  // Today is 3 May but the last reading is of 30 April, so the summary counts 3 days since then
  // and still shows the use of April.
  const std::string html = RenderFigures(overview, PeriodKind::kMonth,
                                         "Log.csv", Language::kEnglish);
  // 2024-04-30 is the 121st day: 100 + 2.5 * 120.
  EXPECT_NE(html.find("Last reading <strong>400</strong> on "
                      "<time datetime=\"2024-04-30\">30 Apr 2024</time>, 3 "
                      "days since"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("This month"), std::string::npos);
  EXPECT_NE(html.find("This billing year"), std::string::npos);
  EXPECT_NE(html.find("Last 12 months"), std::string::npos);
  // April's use: 30 days of 2.5.
  EXPECT_NE(html.find("<span class=\"use\">use <b>75.00 m³</b></span>"),
            std::string::npos);
}

// The page in German and Dutch: its texts from the PO files, the
// reading, the dates and the forecast's month as each language writes
// them, figures with their thousands grouped; the cards of the last day
// and week, the mark of a misread, the table and the links to other days.
TEST(RenderFigures, SummarySpeaksThePagesLanguage) {
  // Up to 29 April, a Monday, April still open; its last day of 12345.5
  // is far above the usual day, so the figures leave it out.
  std::vector<Reading> readings = Readings();
  // Without 30 April the last entry is 29 April, whose value of 397.5 is replaced. The day before
  // stands at 395, so the rise is 11950.5, or 4780 times the usual 2.5. With that reading left
  // out, the use since 1 January is 395 - 100 = 295, and the open month counts up to 28 April.
  readings.pop_back();
  readings.back().value = 12345.5;
  const Overview overview =
      BuildOverview(readings, ReportOptions{}, *ParseDateText("2024-04-30"));
  // The forecast's sentence is among the expected parts, so without a forecast the test ends here
  // with a clear cause.
  ASSERT_TRUE(overview.forecast);
  struct Case {
    Language language;
    std::vector<std::string> parts;
  };
  // The parts are plain substrings, looked for one by one in no fixed order. They are chosen where
  // the languages differ: decimal comma and grouping point, the order and signs of a date,
  // shortened weekdays and months, and the word before the day up to which an open period counts.
  const Case cases[] = {
      {Language::kGerman,
       {"<h2>Zählerstände</h2>",
        "Letzter Zählerstand <strong>12.345,5</strong> am <time "
        "datetime=\"2024-04-29\">29.04.2024</time>, 1 Tag, seit",
        "<dt>Dieser Monat <small><time datetime=\"2024-04-01\">01.04.2024"
        "</time> bis <time datetime=\"2024-04-29\">29.04.2024</time>",
        "<dt>Gestern <small><time datetime=\"2024-04-29\">Mo., "
        "29.04.2024</time></small></dt>",
        "<dt class=\"before\">Dieselben Wochentage ein Jahr zuvor</dt>",
        "<span class=\"use\">Verbrauch <b>295,00 m³</b></span>",
        "<p class=\"forecast\">Prognose für Apr. 2024: ",
        "<a data-by=\"week\" href=\"/?by=week\">Woche</a>",
        "<p class=\"left-out\">12.345,5 vom <time datetime=\"2024-04-29\">"
        "29.04.2024</time> ausgelassen: das 4.780-Fache des üblichen Tages; "
        "er zählt, sobald ein späterer Zählerstand ihn bestätigt</p>",
        "value=\"ignore\">Diesen Zählerstand übergehen</button>",
        "<label>Richtiger Zählerstand <input",
        "<button type=\"submit\">Berichtigen</button>",
        "value=\"keep\">Behalten</button>",
        "aria-label=\"Tabelle der Zeiträume\"",
        "<th scope=\"col\">Verbrauch (m³)</th>",
        "<small class=\"open\">bis 28. Apr.</small>",
        "<nav id=\"browse\" aria-label=\"Andere Zeiträume\"><span "
        "class=\"disabled\">← Früher</span> <span class=\"disabled\">Später "
        "→</span></nav>",
        "<label>Von <input type=\"date\"",
        "<label>Bis <input type=\"date\"",
        "<button type=\"submit\">Anzeigen</button>"}},
      {Language::kDutch,
       {"<h2>Meterstanden</h2>",
        "Laatste meterstand <strong>12.345,5</strong> op <time "
        "datetime=\"2024-04-29\">29-04-2024</time>, 1 dag sinds",
        "<dt>Deze maand <small><time datetime=\"2024-04-01\">01-04-2024"
        "</time> t/m <time datetime=\"2024-04-29\">29-04-2024</time>",
        "<dt>Gisteren <small><time datetime=\"2024-04-29\">ma 29-04-2024"
        "</time></small></dt>",
        "<span class=\"use\">verbruik <b>295,00 m³</b></span>",
        "<p class=\"forecast\">Verwachting voor apr 2024: ",
        "<a data-by=\"week\" href=\"/?by=week\">Week</a>",
        "<p class=\"left-out\">12.345,5 van <time datetime=\"2024-04-29\">"
        "29-04-2024</time> weggelaten: 4.780 × de gewone dag; hij telt "
        "zodra een latere meterstand hem bevestigt</p>",
        "value=\"ignore\">Deze meterstand negeren</button>",
        "<th scope=\"col\">Verbruik (m³)</th>",
        "<small class=\"open\">tot 28 apr</small>",
        "<button type=\"submit\">Tonen</button>"}},
  };
  for (const Case& c : cases) {
    // The token in the last argument makes the page write the forms for the misread reading, whose
    // buttons are among the German and Dutch parts.
    const std::string html = RenderFigures(overview, PeriodKind::kMonth,
                                           "Log.csv", c.language, "c0ffee");
    // A missing part doesn't end the loop, so one run names everything that is absent.
    for (const std::string& part : c.parts) {
      EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
    }
  }
}

// What collect tells after a run, the page shows too: a last reading that
// looks misread (unless an event says what it is) and a device gone quiet.
TEST(RenderFigures, SummaryMarksAMisreadAndADeviceGoneQuiet) {
  std::vector<Reading> readings = Readings();
  const Day spike_day = *ParseDateText("2024-05-01");
  // The reading before is 400 on 30 April, so this day rises by 4600, which is 1840 times the
  // usual 2.5.
  readings.push_back({spike_day, 5000});
  const Day today = *ParseDateText("2024-05-10");
  // The days are counted from the last reading to today, 1 May to 10 May, which makes 9.
  const std::string banner =
      "<p id=\"stale\" class=\"banner\" role=\"alert\">no good value since "
      "2024-05-01 (9 days)</p>";
  const std::string misread =
      "The last reading looks misread (check: 1840 \u00D7 the usual day;";
  Event ignore;
  ignore.day = spike_day;
  ignore.kind = EventKind::kIgnore;
  struct Case {
    const char* name;
    std::optional<long long> stale_after;
    EventList events;
    bool stale;
    bool misread;
  };
  // The limit is exceeded only by more days than it names: 9 days of silence pass a limit of 9 and
  // raise the banner at 8. No limit means no banner. The ignore event takes away the misread mark,
  // yet the banner still names 1 May.
  const Case cases[] = {
      {"none set", std::nullopt, {}, false, true},
      {"fresh enough", 9, {}, false, true},
      {"gone quiet", 8, {}, true, true},
      {"marked ignore", 8, EventList({ignore}), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportOptions options;
    options.events = c.events;
    const std::string html =
        RenderFigures(BuildOverview(readings, options, today, c.stale_after),
                      PeriodKind::kMonth, "Log.csv", Language::kEnglish);
    EXPECT_EQ(html.find(banner) != std::string::npos, c.stale) << html;
    EXPECT_EQ(html.find(misread) != std::string::npos, c.misread) << html;
  }
  // The banner also where there is no reading at all.
  const std::string empty =
      RenderFigures(BuildOverview({}, ReportOptions{}, today, 3),
                    PeriodKind::kDay, "Log.csv", Language::kEnglish);
  EXPECT_NE(empty.find("role=\"alert\">no good value yet</p>"),
            std::string::npos)
      << empty;
}

// A meter change on the page: its figures and the change day's row count
// the old meter's rise up to its final reading where the event gives one.
// The mark of a misread last reading: the note of what the figures leave
// out, and with a token the forms that ignore, correct or keep it; the
// events listed, those the page added with the form that removes them.
TEST(RenderFigures, TheMarkOffersItsFormsAndTheEventsTheirRemoval) {
  std::vector<Reading> readings = Readings();
  const Day spike_day = *ParseDateText("2024-05-01");
  // Follows 400 on 30 April, so the rise of 4600 is 1840 times the usual day, and the reading is
  // left out unless an event says otherwise.
  readings.push_back({spike_day, 5000});
  const Day today = *ParseDateText("2024-05-02");
  // The events differ in kind and note alone; the day must be that of the spike, or the event
  // would not speak about the reading in question.
  const auto event_on = [&](EventKind kind, const std::string& note) {
    Event event;
    event.day = spike_day;
    event.kind = kind;
    event.note = note;
    return event;
  };
  const std::string left_out =
      "<p class=\"left-out\">5,000 on <time datetime=\"2024-05-01\">1 May "
      "2024</time> left out: 1,840 \u00D7 the usual day; it counts once a "
      "later reading confirms it</p>";
  // Both hidden fields open each of these forms: the token that the page was rendered with and the
  // day that the action is about.
  const std::string fields =
      "<input type=\"hidden\" name=\"csrf\" value=\"c0ffee\"><input "
      "type=\"hidden\" name=\"day\" value=\"2024-05-01\">";
  const std::string ignore =
      "<form class=\"mark\" method=\"post\" action=\"/mark\">" + fields +
      "<button type=\"submit\" name=\"action\" value=\"ignore\">Ignore this "
      "reading</button></form>";
  // Correcting has a form of its own with the action as a hidden field. Its value is required, and
  // in a form shared with the other buttons an empty field would keep the browser from sending
  // ignore or keep.
  const std::string correct =
      "<form class=\"mark\" method=\"post\" action=\"/mark\">" + fields +
      "<input type=\"hidden\" name=\"action\" value=\"correct\"><label>True "
      "reading <input name=\"value\" inputmode=\"decimal\" "
      "required></label> <button type=\"submit\">Correct it</button></form>";
  // Just the button is compared, not the form around it.
  const std::string keep =
      "<button type=\"submit\" name=\"action\" value=\"keep\">Keep "
      "it</button>";
  const std::string remove =
      "<form class=\"remove\" method=\"post\" action=\"/events/remove\">" +
      fields + "<button type=\"submit\">Remove</button></form>";
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::string token;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The token decides whether forms appear at all: without it the note about the left-out reading
  // stays, but nothing can be sent. An event on the day clears the mark, whether it ignores or
  // keeps the reading. The note decides about removal: the event noted as from the page gets the
  // remove form, while the one with the user's own words is listed without it, although a token is
  // given.
  const Case cases[] = {
      {"left out, with a token",
       {},
       "c0ffee",
       {left_out, ignore, correct, keep},
       {"<section id=\"events\">"}},
      {"left out, no events file to write",
       {},
       "",
       {left_out},
       {"<form class=\"mark\"", remove}},
      {"ignored on the page",
       {event_on(EventKind::kIgnore, "from the page")},
       "c0ffee",
       {"<section id=\"events\"><h2>Events</h2>\n<ul>\n<li><time "
        "datetime=\"2024-05-01\">1 May 2024</time> ignore · from the page " +
        remove + "</li>"},
       {left_out, ignore, "<p class=\"misread\">"}},
      {"kept by the user's own row",
       {event_on(EventKind::kKeep, "it was cold")},
       "c0ffee",
       {"<li><time datetime=\"2024-05-01\">1 May 2024</time> keep · it was "
        "cold</li>"},
       {left_out, "<p class=\"misread\">", ignore, keep, remove}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportOptions options;
    options.events = EventList(c.events);
    // The events reach the page through BuildOverview, the token straight through RenderFigures,
    // so each can be varied without the other.
    const std::string html = RenderFigures(
        BuildOverview(readings, options, today), PeriodKind::kMonth, "Log.csv",
        Language::kEnglish, c.token);
    for (const std::string& text : c.present) {
      EXPECT_NE(html.find(text), std::string::npos) << text << "\n" << html;
    }
    // The absent parts reuse the very strings that other cases expect to find, so a change of
    // markup that would make them useless here fails there.
    for (const std::string& text : c.absent) {
      EXPECT_EQ(html.find(text), std::string::npos) << text << "\n" << html;
    }
  }
  // A last reading that fits has no mark.
  const std::string usual = RenderFigures(
      BuildOverview(Readings(), ReportOptions{}, today), PeriodKind::kMonth,
      "Log.csv", Language::kEnglish, "c0ffee");
  EXPECT_EQ(usual.find("<div id=\"mark\">"), std::string::npos) << usual;
}

TEST(RenderFigures, AMeterChangeCountsTheOldMetersFinalRiseWhereItIsGiven) {
  // 2 a day from 1000 on April 1; a new meter from 0 on April 11.
  std::vector<Reading> readings;
  // The old meter ends at 1018 on 10 April, the last reading taken from it.
  const Day first = *ParseDateText("2024-04-01");
  for (int i = 0; i < 10; ++i) {
    readings.push_back({first + std::chrono::days(i), 1000.0 + 2 * i});
  }
  readings.push_back({*ParseDateText("2024-04-11"), 4});
  readings.push_back({*ParseDateText("2024-04-12"), 6});
  struct Case {
    const char* name;
    std::optional<double> old_value;
    const char* month_use;  // April 2 to 12
    const char* change_day;
    const char* event_title;
  };
  // Without a final reading the change day counts just the new meter's 4, and the month is 18 + 4
  // + 2 = 24. With 1021 the old meter's last rise of 3 is added, so the day becomes 7 and the
  // month 27.
  const Case cases[] = {
      {"without the old meter's final reading", std::nullopt,
       "<span class=\"use\">use <b>24.00 m³</b></span>",
       "<th scope=\"row\" data-period=\"2024-04-11\">Thu 11 Apr "
       "2024</th><td data-label=\"Use (m\xC2\xB3)\">4.00</td>",
       "<title>2024-04-11: meter-change 0.00</title>"},
      {"with it", 1021, "<span class=\"use\">use <b>27.00 m³</b></span>",
       "<th scope=\"row\" data-period=\"2024-04-11\">Thu 11 Apr "
       "2024</th><td data-label=\"Use (m\xC2\xB3)\">7.00</td>",
       "<title>2024-04-11: meter-change 0.00, the old meter&apos;s final "
       "1,021.00</title>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Event change;
    change.day = *ParseDateText("2024-04-11");
    change.kind = EventKind::kMeterChange;
    // The new meter's starting value; the 4 read on the same day is counted from here.
    change.value = 0;
    // An empty optional stays empty, which is what tells a final reading not given from one of
    // zero.
    change.old_value = c.old_value;
    ReportOptions options;
    options.events = EventList({change});
    options.has_events = true;
    const Overview overview =
        BuildOverview(readings, options, *ParseDateText("2024-04-12"));
    const std::string month = RenderFigures(overview, PeriodKind::kMonth,
                                            "Log.csv", Language::kEnglish);
    // The readings begin in April, so the month, the billing year and the last 12 months all come
    // to the same use, once per card. The text serves as a pattern here, where its dot matches any
    // character.
    EXPECT_EQ(Count(month, c.month_use), 3) << month;  // each range
    const std::string by_day = RenderFigures(overview, PeriodKind::kDay,
                                             "Log.csv", Language::kEnglish);
    // Plain find instead of Count, since the brackets around the unit would form a group in a
    // regular expression.
    EXPECT_NE(by_day.find(c.change_day), std::string::npos) << by_day;
    EXPECT_NE(by_day.find(c.event_title), std::string::npos) << by_day;
  }
}

// The table of periods as the page writes it, with each set of columns:
// two periods, the second without the year before and with figures a
// double cannot hold, and the total.
TEST(RenderFigures, TableKeepsItsColumnsByteForByte) {
  struct Case {
    const char* name;
    bool priced;
    bool previous;
    const char* table;
  };
  // Besides the columns, the cases fix how single cells are written. A name with markup is escaped
  // in the attribute and in the text, and a figure that is not finite becomes a dash, also where a
  // percent sign follows. The total's cells under the year before and the change stay empty.
  // Halves round away from zero: 31.125 gives 31.13 and 43.625 gives 43.63.
  const Case cases[] = {
      {"use alone", false, false,
       "<div class=\"table-wrap\" role=\"region\" aria-label=\"Table of pe"
       "riods\" tabindex=\"0\"><table id=\"periods\" data-from=\"2023-02-0"
       "1\"><thead><tr><th scope=\"col\">Period</th><th scope=\"col\">Use "
       "(m\xC2\xB3)</th></tr></thead>\n"
       "<tbody>\n"
       "<tr><th scope=\"row\" data-period=\"2024-01 &lt;a&gt;\">2024-01 &l"
       "t;a&gt;</th><td data-label=\"Use (m\xC2\xB3)\">31.13</td></tr>\n"
       "<tr><th scope=\"row\" data-period=\"2024-02\">2024-02</th><td data"
       "-label=\"Use (m\xC2\xB3)\">\xE2\x80\x93</td></tr>\n"
       "</tbody>\n"
       "<tfoot><tr><th scope=\"row\" data-period=\"Total\">Total</th><td d"
       "ata-label=\"Use (m\xC2\xB3)\">43.63</td></tr></tfoot></table></div"
       ">\n"
       "</div>\n"},
      {"priced", true, false,
       "<div class=\"table-wrap\" role=\"region\" aria-label=\"Table of pe"
       "riods\" tabindex=\"0\"><table id=\"periods\" data-from=\"2023-02-0"
       "1\"><thead><tr><th scope=\"col\">Period</th><th scope=\"col\">Use "
       "(m\xC2\xB3)</th><th scope=\"col\">Energy (kWh)</th><th scope=\"col"
       "\">Cost (\xE2\x82\xAC)</th></tr></thead>\n"
       "<tbody>\n"
       "<tr><th scope=\"row\" data-period=\"2024-01 &lt;a&gt;\">2024-01 &l"
       "t;a&gt;</th><td data-label=\"Use (m\xC2\xB3)\">31.13</td><td data-"
       "label=\"Energy (kWh)\">319.03</td><td data-label=\"Cost (\xE2\x82"
       "\xAC)\">27.23</td></tr>\n"
       "<tr><th scope=\"row\" data-period=\"2024-02\">2024-02</th><td data"
       "-label=\"Use (m\xC2\xB3)\">\xE2\x80\x93</td><td data-label=\"Energ"
       "y (kWh)\">\xE2\x80\x93</td><td data-label=\"Cost (\xE2\x82\xAC)\">"
       "\xE2\x80\x93</td></tr>\n"
       "</tbody>\n"
       "<tfoot><tr><th scope=\"row\" data-period=\"Total\">Total</th><td d"
       "ata-label=\"Use (m\xC2\xB3)\">43.63</td><td data-label=\"Energy (k"
       "Wh)\">447.16</td><td data-label=\"Cost (\xE2\x82\xAC)\">38.17</td>"
       "</tr></tfoot></table></div>\n"
       "</div>\n"},
      {"the year before", false, true,
       "<div class=\"table-wrap\" role=\"region\" aria-label=\"Table of pe"
       "riods\" tabindex=\"0\"><table id=\"periods\" data-from=\"2023-02-0"
       "1\"><thead><tr><th scope=\"col\">Period</th><th scope=\"col\">Use "
       "(m\xC2\xB3)</th><th scope=\"col\">Year before (m\xC2\xB3)</th><th "
       "scope=\"col\">Change</th></tr></thead>\n"
       "<tbody>\n"
       "<tr><th scope=\"row\" data-period=\"2024-01 &lt;a&gt;\">2024-01 &l"
       "t;a&gt;</th><td data-label=\"Use (m\xC2\xB3)\">31.13</td><td data-"
       "label=\"Year before (m\xC2\xB3)\">25.50</td><td data-label=\"Chang"
       "e\">22.05 %</td></tr>\n"
       "<tr><th scope=\"row\" data-period=\"2024-02\">2024-02</th><td data"
       "-label=\"Use (m\xC2\xB3)\">\xE2\x80\x93</td><td data-label=\"Year "
       "before (m\xC2\xB3)\">\xE2\x80\x93</td><td data-label=\"Change\">"
       "\xE2\x80\x93 %</td></tr>\n"
       "</tbody>\n"
       "<tfoot><tr><th scope=\"row\" data-period=\"Total\">Total</th><td d"
       "ata-label=\"Use (m\xC2\xB3)\">43.63</td><td></td><td></td></tr></t"
       "foot></table></div>\n"
       "</div>\n"},
      {"priced with the year before", true, true,
       "<div class=\"table-wrap\" role=\"region\" aria-label=\"Table of pe"
       "riods\" tabindex=\"0\"><table id=\"periods\" data-from=\"2023-02-0"
       "1\"><thead><tr><th scope=\"col\">Period</th><th scope=\"col\">Use "
       "(m\xC2\xB3)</th><th scope=\"col\">Energy (kWh)</th><th scope=\"col"
       "\">Cost (\xE2\x82\xAC)</th><th scope=\"col\">Year before (m\xC2"
       "\xB3)</th><th scope=\"col\">Change</th></tr></thead>\n"
       "<tbody>\n"
       "<tr><th scope=\"row\" data-period=\"2024-01 &lt;a&gt;\">2024-01 &l"
       "t;a&gt;</th><td data-label=\"Use (m\xC2\xB3)\">31.13</td><td data-"
       "label=\"Energy (kWh)\">319.03</td><td data-label=\"Cost (\xE2\x82"
       "\xAC)\">27.23</td><td data-label=\"Year before (m\xC2\xB3)\">25.50"
       "</td><td data-label=\"Change\">22.05 %</td></tr>\n"
       "<tr><th scope=\"row\" data-period=\"2024-02\">2024-02</th><td data"
       "-label=\"Use (m\xC2\xB3)\">\xE2\x80\x93</td><td data-label=\"Energ"
       "y (kWh)\">\xE2\x80\x93</td><td data-label=\"Cost (\xE2\x82\xAC)\">"
       "\xE2\x80\x93</td><td data-label=\"Year before (m\xC2\xB3)\">\xE2"
       "\x80\x93</td><td data-label=\"Change\">\xE2\x80\x93 %</td></tr>\n"
       "</tbody>\n"
       "<tfoot><tr><th scope=\"row\" data-period=\"Total\">Total</th><td d"
       "ata-label=\"Use (m\xC2\xB3)\">43.63</td><td data-label=\"Energy (k"
       "Wh)\">447.16</td><td data-label=\"Cost (\xE2\x82\xAC)\">38.17</td>"
       "<td></td><td></td></tr></tfoot></table></div>\n"
       "</div>\n"},
  };
  const double infinite = std::numeric_limits<double>::infinity();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseReport use;
    // The year tab prints the names as they are given, while the month tab would turn 2024-01 into
    // Jan 2024.
    use.by = PeriodKind::kYear;
    // The three flags choose the columns; the figures of the periods must be filled to match them,
    // which the lambda and the block on the year before do.
    use.has_energy = c.priced;
    use.has_cost = c.priced;
    use.has_previous = c.previous;
    // Energy and cost derive from the use by fixed factors: 31.125 gives 319.03125 and 27.234375,
    // shown as 319.03 and 27.23. An infinite use makes both infinite too, so one value tests the
    // dash in every priced column. Unpriced cases leave them unset.
    const auto period = [&](std::string name, double figure) {
      PeriodUse p;
      p.name = std::move(name);
      p.use = figure;
      if (c.priced) {
        p.energy = figure * 10.25;
        p.cost = figure * 0.875;
      }
      return p;
    };
    use.periods = {period("2024-01 <a>", 31.125), period("2024-02", infinite)};
    // Set by hand and not the sum of the two periods, which would be infinite; the footer must
    // show the total it is handed.
    use.total = period("Total", 43.625);
    if (c.previous) {
      // The first period alone gets a year before, with a use but nothing else. The change is set
      // directly as well, so the table is shown to print it and not to work it out: 31.125 against
      // 25.5 would give 22.06, not 22.05.
      use.periods[0].previous =
          UseFigures{25.5, std::nullopt, std::nullopt, std::nullopt};
      use.periods[0].change = 22.05;
      use.periods[1].change = infinite;
    }
    Overview overview;
    overview.tabs[TabIndex(PeriodKind::kYear)] = use;
    overview.tab_from[TabIndex(PeriodKind::kYear)] =
        ParseDateText("2023-02-01");
    const std::string html = RenderFigures(overview, PeriodKind::kYear,
                                           "Log.csv", Language::kEnglish);
    const std::size_t table = html.find("<div class=\"table-wrap\"");
    // Must end the test on failure, as substr throws when it starts at npos.
    ASSERT_NE(table, std::string::npos) << html;
    // Takes everything from the table to the end of the output, so anything written after the
    // table would fail the comparison too.
    EXPECT_EQ(html.substr(table), c.table);
  }
}

// Every figure of the page with its unit or currency: the cards, the
// forecast, the table's headers, the chart's axis and its bars.
TEST(RenderFigures, EveryFigureCarriesItsUnitOrCurrency) {
  struct Case {
    const char* unit;
    const char* currency;
    Language language;
    const char* five;   // 5 of cost as the language writes it
    const char* seven;  // 7.5
    const char* sign;   // in the column's heading
  };
  // The currencies show three ways to write an amount: a sign directly before the number, a code
  // with a no-break space before it, and in German the sign behind it after a no-break space.
  const Case cases[] = {
      {"m³", "EUR", Language::kEnglish, "€5.00", "€7.50", "€"},
      {"ft³", "GBP", Language::kEnglish, "£5.00", "£7.50", "£"},
      {"m³", "CHF", Language::kEnglish, "CHF\u00A05.00", "CHF\u00A07.50",
       "CHF"},
      {"m³", "EUR", Language::kGerman, "5,00\u00A0€", "7,50\u00A0€", "€"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currency);
    ReportOptions options;
    // Use times 10 gives energy, and energy times 0.01 gives cost, so a use of 50 becomes 500 kWh
    // and costs 5.
    options.factor = 10;
    options.price = 0.01;  // per kWh
    options.units.use = c.unit;
    options.units.currency = c.currency;
    // Up to 2024-04-20: April is open and has its forecast.
    std::vector<Reading> readings = Readings();
    // Index 110 is 20 April, so 111 readings remain and ten days of the month are still to come.
    readings.resize(111);
    const Overview overview =
        BuildOverview(readings, options, *ParseDateText("2024-04-21"));
    const std::string html =
        RenderFigures(overview, PeriodKind::kMonth, "Log.csv", c.language);
    const bool english = c.language == Language::kEnglish;
    const std::string unit = c.unit;
    const std::string sign = c.sign;
    const std::string point = english ? "." : ",";
    // April 1 to 20: 50 of use, 500 of energy, 5 of cost.
    EXPECT_NE(html.find("<b>50" + point + "00 " + unit +
                        "</b></span> · <span class=\"energy\"><b>500" + point +
                        "00 kWh</b></span> · <span class=\"cost\">" +
                        (english ? "cost" : "Kosten") + " <b>" + c.five +
                        "</b></span>"),
              std::string::npos)
        << html;
    // The forecast fills the month at the same 2.5 a day: 30 days make 75 of use, 750 kWh and a
    // cost of 7.50.
    EXPECT_NE(html.find(": 75" + point + "00 " + unit +
                        (english ? ", cost " : ", Kosten ") + c.seven + "</p>"),
              std::string::npos)
        << html;
    // The cost heading carries the currency's sign, or its code where the page has no sign for it,
    // as with CHF.
    for (const std::string& header :
         {std::string(english ? "Use (" : "Verbrauch (") + unit + ")",
          std::string(english ? "Energy (kWh)" : "Energie (kWh)"),
          std::string(english ? "Cost (" : "Kosten (") + sign + ")"}) {
      EXPECT_NE(html.find("<th scope=\"col\">" + header + "</th>"),
                std::string::npos)
          << header;
    }
    // The chart is the report's, in the page's words and numbers.
    EXPECT_NE(html.find(std::string(english ? ">Use (" : ">Verbrauch (") +
                        unit + ")</text>"),
              std::string::npos);
    // March has 31 days of 2.5, which is 77.50. The period keeps its name 2024-03 in the bar's
    // title, in German as well.
    EXPECT_NE(html.find("<title>2024-03: " +
                        std::string(english ? "use " : "Verbrauch ") + "77" +
                        point + "50 " + unit + ", "),
              std::string::npos);
  }
}

// The cards of the last day and of the week so far stand beside the same
// weekdays 52 weeks before: each day uses its weekday's number (Monday 1
// to Sunday 7), twice that in 2024, so that only a Tuesday beside a
// Tuesday gives half.
TEST(RenderFigures, YesterdayAndThisWeekStandBesideTheSameWeekdaysAYearBefore) {
  std::vector<Reading> readings;
  double reading = 1000;
  // Runs over sixteen months so that the days 52 weeks before the last ones have readings of their
  // own. The reading rises before it is stored, so each day's use is the step up to its own entry.
  for (Day day = *ParseDateText("2023-01-01");
       day <= *ParseDateText("2024-04-30"); day += std::chrono::days(1)) {
    const unsigned weekday = std::chrono::weekday(day).iso_encoding();
    reading += weekday * (day >= *ParseDateText("2024-01-01") ? 2 : 1);
    readings.push_back({day, reading});
  }
  struct Case {
    const char* today;
    const char* name;  // of the last day's card
  };
  // The same last reading seen from the next day and from nine days later. The heading of the
  // day's card changes with today, but its date and the week's card don't: both follow the last
  // reading, so on 9 May the week shown as this week still begins on 29 April.
  const Case cases[] = {{"2024-05-01", "Yesterday"},
                        {"2024-05-09", "Last day"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    const Overview overview =
        BuildOverview(readings, ReportOptions{}, *ParseDateText(c.today));
    const std::string html = RenderFigures(overview, PeriodKind::kMonth,
                                           "Log.csv", Language::kEnglish);
    const std::string before =
        "<dt class=\"before\">The same weekdays a year before</dt>";
    // Tuesday 2024-04-30: 4; Tuesday 2023-05-02: 2 (2023-04-30 was a
    // Sunday: 7).
    EXPECT_NE(html.find("<dl class=\"span\"><dt>" + std::string(c.name) +
                        " <small><time datetime=\"2024-04-30\">Tue 30 Apr "
                        "2024</time></small></dt><dd><span "
                        "class=\"use\">use <b>4.00 m³</b></span></dd>" +
                        before +
                        "<dd><span class=\"use\">use <b>2.00 m³</b></span>"
                        "</dd></dl>"),
              std::string::npos)
        << html;
    // Monday and Tuesday: 2 × (1 + 2), and 1 + 2 on 2023-05-01 and 02.
    EXPECT_NE(html.find("<dl class=\"span\"><dt>This week <small><time "
                        "datetime=\"2024-04-29\">Mon 29 Apr 2024</time> to "
                        "<time datetime=\"2024-04-30\">Tue 30 Apr "
                        "2024</time></small></dt><dd><span "
                        "class=\"use\">use <b>6.00 m³</b></span></dd>" +
                        before +
                        "<dd><span class=\"use\">use <b>3.00 m³</b></span>"
                        "</dd></dl>"),
              std::string::npos)
        << html;
  }
}

TEST(RenderFigures, TheDayTabListsTheNewestDayFirstWithItsWeekday) {
  const Overview overview =
      BuildOverview(Readings(), ReportOptions{}, *ParseDateText("2024-05-01"));
  const std::string html =
      RenderFigures(overview, PeriodKind::kDay, "Log.csv", Language::kEnglish);
  // Restricts the search to the table's body, so that a day named in the chart can't stand in for
  // its row.
  const std::string body = html.substr(
      html.find("<tbody>"), html.find("</tbody>") - html.find("<tbody>"));
  // 2024-04-30 was a Tuesday; the tab's 60 days go back to 2024-03-02.
  const std::size_t newest = body.find(
      "<th scope=\"row\" data-period=\"2024-04-30\">Tue 30 Apr 2024</th>");
  const std::size_t next = body.find(
      "<th scope=\"row\" data-period=\"2024-04-29\">Mon 29 Apr 2024</th>");
  const std::size_t oldest = body.find(
      "<th scope=\"row\" data-period=\"2024-03-02\">Sat 2 Mar 2024</th>");
  // A row that is missing would give npos, the greatest value there is, and the comparison of
  // newest with next would then pass by itself. These checks come first and end the test.
  ASSERT_NE(newest, std::string::npos) << body;
  ASSERT_NE(next, std::string::npos);
  ASSERT_NE(oldest, std::string::npos);
  EXPECT_LT(newest, next);
  EXPECT_LT(next, oldest);
  // The 30 days of April and the 30 from 2 to 31 March.
  EXPECT_EQ(Count(body, "<tr>"), 60);
  // The other tabs read as a history, oldest first, by name alone.
  const std::string months = RenderFigures(overview, PeriodKind::kMonth,
                                           "Log.csv", Language::kEnglish);
  EXPECT_LT(months.find("data-period=\"2024-01\">Jan 2024</th>"),
            months.find("data-period=\"2024-04\">Apr 2024</th>"));
}

// Earlier and later: a window the query named moves by its own length; a
// tab's usual one keeps its number of periods up to the new last day;
// the first reading and the last day bound both.
TEST(RenderFigures, EarlierAndLaterMoveTheTabsDays) {
  struct Case {
    const char* name;
    PeriodKind by;
    const char* from;  // "": none
    const char* to;
    const char* earlier;  // the link's target; "": none
    const char* later;
    const char* form_from;
    const char* form_to;
  };
  // The usual day tab holds 60 days, so a move names just its new last day: the window from 2
  // March steps back to one ending on 1 March. A later step that reaches the newest days drops the
  // date altogether and links to the plain tab. Windows with a first day move by their length, ten
  // days here. Before 5 January just four days remain, so the earlier link is cut to start on 1
  // January, the first reading.
  const Case cases[] = {
      {"the newest days", PeriodKind::kDay, "", "",
       "/?by=day&amp;to=2024-03-01", "", "2024-03-02", "2024-04-30"},
      {"60 days up to a day", PeriodKind::kDay, "", "2024-03-01",
       "/?by=day&amp;to=2024-01-01", "/?by=day", "2024-01-02", "2024-03-01"},
      {"ten days", PeriodKind::kDay, "2024-02-01", "2024-02-10",
       "/?by=day&amp;from=2024-01-22&amp;to=2024-01-31",
       "/?by=day&amp;from=2024-02-11&amp;to=2024-02-20", "2024-02-01",
       "2024-02-10"},
      {"ten days from the first reading on", PeriodKind::kDay, "2024-01-05",
       "2024-01-14", "/?by=day&amp;from=2024-01-01&amp;to=2024-01-04",
       "/?by=day&amp;from=2024-01-15&amp;to=2024-01-24", "2024-01-05",
       "2024-01-14"},
      {"ten days up to the last", PeriodKind::kDay, "2024-04-21", "2024-04-30",
       "/?by=day&amp;from=2024-04-11&amp;to=2024-04-20", "", "2024-04-21",
       "2024-04-30"},
      {"every month", PeriodKind::kMonth, "", "", "", "", "2024-01-01",
       "2024-04-30"},
      {"every year", PeriodKind::kYear, "", "", "", "", "2024-01-01",
       "2024-04-30"},
  };
  const std::vector<Reading> readings = Readings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because SetTabWindow changes the overview and a window left over
    // would carry into the next case.
    Overview overview =
        BuildOverview(readings, ReportOptions{}, *ParseDateText("2024-05-01"));
    // Turns the table's empty text into no date, so that a bound the query didn't name stays apart
    // from one it did.
    const auto day = [](const char* text) {
      return *text ? ParseDateText(text) : std::nullopt;
    };
    if (*c.from || *c.to) {
      // Gets the same readings and options as BuildOverview did; the first day may be absent while
      // the last is given, which keeps the tab's usual length.
      SetTabWindow(overview, readings, ReportOptions{}, c.by, day(c.from),
                   day(c.to));
    }
    const std::string html =
        RenderFigures(overview, c.by, "Log.csv", Language::kEnglish);
    // std::tuple deduces plain character pointers from the literals, so both entries have one type
    // and can share the list.
    for (const auto& [rel, target, text] :
         {std::tuple{"prev", c.earlier, "← Earlier"},
          std::tuple{"next", c.later, "Later →"}}) {
      SCOPED_TRACE(rel);
      // A direction that leads nowhere must show as disabled text, not merely lack its link, so
      // both halves are checked.
      if (*target) {
        EXPECT_NE(html.find("<a rel=\"" + std::string(rel) + "\" href=\"" +
                            target + "\">" + text + "</a>"),
                  std::string::npos)
            << html.substr(0, 2000);
      } else {
        EXPECT_EQ(html.find("<a rel=\"" + std::string(rel) + "\""),
                  std::string::npos);
        EXPECT_NE(html.find("<span class=\"disabled\">" + std::string(text) +
                            "</span>"),
                  std::string::npos);
      }
    }
    // The form sends the tab along as a hidden field; without it, choosing dates would lose the
    // tab.
    EXPECT_NE(html.find("<input type=\"hidden\" name=\"by\" value=\"" +
                        std::string(PeriodKindName(c.by)) + "\">"),
              std::string::npos);
    // The date fields hold the days shown, also where the query named none.
    EXPECT_NE(
        html.find("name=\"from\" value=\"" + std::string(c.form_from) + "\""),
        std::string::npos);
    EXPECT_NE(html.find("name=\"to\" value=\"" + std::string(c.form_to) + "\""),
              std::string::npos);
  }
}

// Days asked for over years: the chart's most periods, the last ones.
TEST(RenderFigures, AWindowOfYearsOfDaysKeepsItsLastThousand) {
  std::vector<Reading> readings;
  for (Day day = *ParseDateText("2020-01-01");
       day <= *ParseDateText("2024-04-30"); day += std::chrono::days(1)) {
    // The value is the number of days since the start, a steady use of 1 a day. The range holds
    // 1582 readings, well above the limit of 1000 periods.
    readings.push_back(
        {day, (day - *ParseDateText("2020-01-01")).count() * 1.0});
  }
  Overview overview =
      BuildOverview(readings, ReportOptions{}, *ParseDateText("2024-05-01"));
  // The query asks for the whole range; the cut to the last thousand happens here and not in the
  // rendering, as the report checked below shows.
  SetTabWindow(overview, readings, ReportOptions{}, PeriodKind::kDay,
               ParseDateText("2020-01-01"), ParseDateText("2024-04-30"));
  const UseReport& days = overview.tabs[TabIndex(PeriodKind::kDay)];
  // Ends the test on a wrong size, because front and back need periods to be there.
  ASSERT_EQ(days.periods.size(), 1000u);
  // 999 days before 2024-04-30.
  EXPECT_EQ(days.periods.front().name, "2021-08-05");
  EXPECT_EQ(days.periods.back().name, "2024-04-30");
  const std::string html =
      RenderFigures(overview, PeriodKind::kDay, "Log.csv", Language::kEnglish);
  // The page follows the cut: one bar per kept day, and the form's first date is the first day
  // kept, not the 2020 date asked for.
  EXPECT_EQ(Count(html, "<g class=\"period\""), 1000);
  EXPECT_NE(html.find("name=\"from\" value=\"2021-08-05\""), std::string::npos);
}

// With temperatures: a card of this heating season's use per degree day
// beside the last season's, degree days on the chart and in the table.
TEST(RenderFigures, TheWeatherStandsBesideTheUse) {
  std::vector<DayTemperature> days;
  // A temperature for each day that has a reading, so no day's use lacks its weather.
  for (const Reading& reading : Readings()) {
    days.push_back({reading.day, 5.0});  // 10 degree days under 15 °C
  }
  // The same readings with and without temperatures: everything about the weather must appear in
  // one run and be wholly absent in the other.
  for (const bool weather : {false, true}) {
    SCOPED_TRACE(weather);
    ReportOptions options;
    if (weather) options.temperatures = TemperatureSeries(days);
    const Overview overview =
        BuildOverview(Readings(), options, *ParseDateText("2024-05-01"));
    const std::string html = RenderFigures(overview, PeriodKind::kMonth,
                                           "Log.csv", Language::kGerman);
    // 2.5 a day over 10 degree days a day; nothing a season before.
    const std::string card =
        "<dl class=\"span\"><dt>Diese Heizperiode <small><time "
        "datetime=\"2023-07-01\">01.07.2023</time> bis <time "
        "datetime=\"2024-04-30\">30.04.2024</time></small></dt><dd><span "
        "class=\"use\">Verbrauch <b>300,00 m³</b></span> · <span "
        "class=\"per-degree-day\"><b>0,25 m³</b> je Gradtag</span></dd><dt "
        "class=\"before\">Letzte Heizperiode, dieselben Tage</dt><dd>–</dd>"
        "</dl>";
    EXPECT_EQ(html.find(card) != std::string::npos, weather) << html;
    const long months = static_cast<long>(
        overview.tabs[TabIndex(PeriodKind::kMonth)].periods.size());
    // One mark per month on the chart, as many as the report has periods.
    EXPECT_EQ(Count(html, "<circle class=\"degree-day\""),
              weather ? months : 0);
    // The brackets around the unit are escaped, since Count reads the text as a regular
    // expression.
    EXPECT_EQ(Count(html,
                    "<th scope=\"col\">Gradtage</th><th "
                    "scope=\"col\">Je Gradtag \\(m³\\)</th>"),
              weather ? 1 : 0);
    // April: 30 days of 10 degree days.
    EXPECT_EQ(Count(html,
                    "<circle class=\"degree-day\" data-period=\"2024-04\""
                    "[^>]*><title>2024-04: 300,00 Gradtage</title>"),
              weather ? 1 : 0);
  }
}

TEST(RenderPage, EscapesEveryTextFromFilesAndRuns) {
  CollectionView collection;
  collection.ever_run = true;
  // Text with markup enters by four ways: a line of the log, the outcome, the failure's message
  // and the token. Each uses signs of its own, so a missing escape shows which way let it through.
  collection.lines = {"2024-03-04  failed  <img src=x onerror=alert(1)>"};
  collection.outcome = "Cannot open \"<b>\" & 'x'";
  // The result is finished markup that RenderPage takes as it stands, so the message must already
  // be escaped here.
  const std::string figures = RenderFailure(
      PeriodKind::kDay, "Cannot open C:\\<script>alert(1)</script>",
      Language::kEnglish);
  const std::string html =
      RenderPage(figures, collection, "a\"b", Language::kEnglish);
  // The page itself writes no img tag, bare script tag or b tag here, so one found could come just
  // from the texts above.
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
  // The quotation mark matters in an attribute: left as it is, it would end the value early.
  EXPECT_NE(html.find("value=\"a&quot;b\""), std::string::npos);
  // The page's own script is the one script, from the server.
  EXPECT_EQ(Count(html, "<script"), 1);
  EXPECT_NE(html.find("<script src=\"/app.js\" defer></script>"),
            std::string::npos);
}

TEST(RenderPage, CarriesTheCollectionAndItsForm) {
  CollectionView collection;
  collection.ever_run = true;
  // Each line appears in the log with a line break after it, the last one too, and the double
  // spaces between its columns are kept by the pre element.
  collection.lines = {"2024-03-04  fetched  12.5", "2024-03-05  present"};
  collection.outcome = "Collection finished.";
  const std::string html =
      RenderPage("", collection, "0123", Language::kEnglish);
  EXPECT_NE(html.find("<section id=\"last-collection\">"), std::string::npos);
  EXPECT_NE(html.find("<pre id=\"collect-log\">2024-03-04  fetched  12.5\n"
                      "2024-03-05  present\n</pre>"),
            std::string::npos);
  EXPECT_NE(html.find("<form id=\"collect\" method=\"post\" "
                      "action=\"/collect\"><input type=\"hidden\" "
                      "name=\"csrf\" value=\"0123\"><button "
                      "type=\"submit\">Collect now</button></form>"),
            std::string::npos);
  EXPECT_NE(html.find("Collection finished."), std::string::npos);

  // A view left at its defaults has not run yet, so a sentence takes the place of the outcome and
  // the log.
  const std::string before =
      RenderPage("", CollectionView{}, "0123", Language::kEnglish);
  EXPECT_NE(before.find("No collection since the server started."),
            std::string::npos);
}

}  // namespace
}  // namespace torvalin
