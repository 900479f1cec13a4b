#include "dashboard/page_renderer.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "dashboard/overview.h"
#include "readings/events.h"
#include "readings/readings.h"

namespace torvalin {
namespace {

std::vector<Reading> Readings() {
  std::vector<Reading> readings;
  const Day first = *ParseDateText("2024-01-01");
  for (int i = 0; i <= 120; ++i) {
    readings.push_back({first + std::chrono::days(i), 100.0 + 2.5 * i});
  }
  return readings;
}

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
  for (PeriodKind by : kTabs) {
    const std::string html =
        RenderFigures(overview, by, "Log.csv", Language::kEnglish);
    const std::string name(PeriodKindName(by));
    SCOPED_TRACE(name);
    EXPECT_EQ(Count(html, "<nav id=\"tabs\""), 1);
    EXPECT_EQ(Count(html, "<a data-by=\"[a-z]+\" href=\"/\\?by=[a-z]+\""), 5);
    EXPECT_EQ(Count(html, "aria-current=\"page\""), 1);
    EXPECT_NE(html.find("<a data-by=\"" + name + "\" href=\"/?by=" + name +
                        "\" aria-current=\"page\">"),
              std::string::npos);
    EXPECT_EQ(Count(html, "<figure id=\"chart\"><svg "), 1);
    EXPECT_EQ(html.find("<?xml"), std::string::npos);
    // A bar and a table row per period of the tab's report.
    const long periods =
        static_cast<long>(overview.tabs[TabIndex(by)].periods.size());
    EXPECT_GT(periods, 0);
    EXPECT_EQ(Count(html, "<g class=\"period\""), periods);
    const std::string body = html.substr(
        html.find("<tbody>"), html.find("</tbody>") - html.find("<tbody>"));
    EXPECT_EQ(Count(body, "<tr>"), periods);
    // The rows in the report's order, each named as the report names it.
    std::string names;
    for (const auto& period : overview.tabs[TabIndex(by)].periods) {
      names += "<tr><th scope=\"row\" data-period=\"" + period.name +
               "\">[^<]+</th>[\\s\\S]*";
    }
    EXPECT_TRUE(std::regex_search(body, std::regex(names)));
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
  EXPECT_NE(html.find("<span class=\"use\">use <b>75.00</b></span>"),
            std::string::npos);
}

// The summary in German and Dutch: its texts from the PO files, the
// reading, the dates and the forecast's month as each language writes
// them; a figure with its thousands grouped.
TEST(RenderFigures, SummarySpeaksThePagesLanguage) {
  // Up to 29 April, April still open, its last day 12345.5 - 395.
  std::vector<Reading> readings = Readings();
  readings.pop_back();
  readings.back().value = 12345.5;
  const Overview overview =
      BuildOverview(readings, ReportOptions{}, *ParseDateText("2024-04-30"));
  ASSERT_TRUE(overview.forecast);
  struct Case {
    Language language;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {Language::kGerman,
       {"<h2>Zählerstände</h2>",
        "Letzter Zählerstand <strong>12.345,5</strong> am <time "
        "datetime=\"2024-04-29\">29.04.2024</time>, 1 Tag, seit",
        "<dt>Dieser Monat <small><time datetime=\"2024-04-01\">01.04.2024"
        "</time> bis <time datetime=\"2024-04-29\">29.04.2024</time>",
        "<span class=\"use\">Verbrauch <b>12.020,50</b></span>",
        "<p class=\"forecast\">Prognose für Apr. 2024: ",
        "<a data-by=\"week\" href=\"/?by=week\">Woche</a>"}},
      {Language::kDutch,
       {"<h2>Meterstanden</h2>",
        "Laatste meterstand <strong>12.345,5</strong> op <time "
        "datetime=\"2024-04-29\">29-04-2024</time>, 1 dag sinds",
        "<dt>Deze maand <small><time datetime=\"2024-04-01\">01-04-2024"
        "</time> t/m <time datetime=\"2024-04-29\">29-04-2024</time>",
        "<span class=\"use\">verbruik <b>12.020,50</b></span>",
        "<p class=\"forecast\">Verwachting voor apr 2024: ",
        "<a data-by=\"week\" href=\"/?by=week\">Week</a>"}},
  };
  for (const Case& c : cases) {
    const std::string html =
        RenderFigures(overview, PeriodKind::kMonth, "Log.csv", c.language);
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
  readings.push_back({spike_day, 5000});
  const Day today = *ParseDateText("2024-05-10");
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
TEST(RenderFigures, AMeterChangeCountsTheOldMetersFinalRiseWhereItIsGiven) {
  // 2 a day from 1000 on April 1; a new meter from 0 on April 11.
  std::vector<Reading> readings;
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
  const Case cases[] = {
      {"without the old meter's final reading", std::nullopt,
       "<span class=\"use\">use <b>24.00</b></span>",
       "<th scope=\"row\" data-period=\"2024-04-11\">11 Apr "
       "2024</th><td>4.00</td>",
       "<title>2024-04-11: meter-change 0.00</title>"},
      {"with it", 1021, "<span class=\"use\">use <b>27.00</b></span>",
       "<th scope=\"row\" data-period=\"2024-04-11\">11 Apr "
       "2024</th><td>7.00</td>",
       "<title>2024-04-11: meter-change 0.00, the old meter&apos;s final "
       "1021.00</title>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Event change;
    change.day = *ParseDateText("2024-04-11");
    change.kind = EventKind::kMeterChange;
    change.value = 0;
    change.old_value = c.old_value;
    ReportOptions options;
    options.events = EventList({change});
    options.has_events = true;
    const Overview overview =
        BuildOverview(readings, options, *ParseDateText("2024-04-12"));
    const std::string month = RenderFigures(overview, PeriodKind::kMonth,
                                            "Log.csv", Language::kEnglish);
    EXPECT_EQ(Count(month, c.month_use), 3) << month;  // each range
    const std::string by_day = RenderFigures(overview, PeriodKind::kDay,
                                             "Log.csv", Language::kEnglish);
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
  const Case cases[] = {
      {"use alone", false, false,
       "<div class=\"table-wrap\"><table id=\"periods\" "
       "data-from=\"2023-02-01\"><thead><tr><th scope=\"col\">Period</th><th "
       "scope=\"col\">Use</th></tr></thead>\n"
       "<tbody>\n"
       "<tr><th scope=\"row\" data-period=\"2024-01 &lt;a&gt;\">2024-01 "
       "&lt;a&gt;</th><td>31.13</td></tr>\n"
       "<tr><th scope=\"row\" "
       "data-period=\"2024-02\">2024-02</th><td>\xE2\x80\x93</td></tr>\n"
       "</tbody>\n"
       "<tfoot><tr><th "
       "scope=\"row\">Total</th><td>43.63</td></tr></tfoot></table></div>\n"
       "</div>\n"},
      {"priced", true, false,
       "<div class=\"table-wrap\"><table id=\"periods\" "
       "data-from=\"2023-02-01\"><thead><tr><th scope=\"col\">Period</th><th "
       "scope=\"col\">Use</th><th scope=\"col\">Energy</th><th "
       "scope=\"col\">Cost</th></tr></thead>\n"
       "<tbody>\n"
       "<tr><th scope=\"row\" data-period=\"2024-01 &lt;a&gt;\">2024-01 "
       "&lt;a&gt;</th><td>31.13</td><td>319.03</td><td>27.23</td></tr>\n"
       "<tr><th "
       "scope=\"row\" "
       "data-period=\"2024-02\">2024-02</th><td>\xE2\x80\x93</"
       "td><td>\xE2\x80\x93</"
       "td><td>\xE2\x80\x93</td></tr>\n"
       "</tbody>\n"
       "<tfoot><tr><th "
       "scope=\"row\">Total</th><td>43.63</td><td>447.16</td><td>38.17</td></"
       "tr></tfoot></table></div>\n"
       "</div>\n"},
      {"the year before", false, true,
       "<div class=\"table-wrap\"><table id=\"periods\" "
       "data-from=\"2023-02-01\"><thead><tr><th scope=\"col\">Period</th><th "
       "scope=\"col\">Use</th><th scope=\"col\">Year before</th><th "
       "scope=\"col\">Change</th></tr></thead>\n"
       "<tbody>\n"
       "<tr><th scope=\"row\" data-period=\"2024-01 &lt;a&gt;\">2024-01 "
       "&lt;a&gt;</th><td>31.13</td><td>25.50</td><td>22.05 %</td></tr>\n"
       "<tr><th "
       "scope=\"row\" "
       "data-period=\"2024-02\">2024-02</th><td>\xE2\x80\x93</"
       "td><td>\xE2\x80\x93</"
       "td><td>\xE2\x80\x93 %</td></tr>\n"
       "</tbody>\n"
       "<tfoot><tr><th "
       "scope=\"row\">Total</th><td>43.63</td><td></td><td></td></tr></tfoot></"
       "table></div>\n"
       "</div>\n"},
      {"priced with the year before", true, true,
       "<div class=\"table-wrap\"><table id=\"periods\" "
       "data-from=\"2023-02-01\"><thead><tr><th scope=\"col\">Period</th><th "
       "scope=\"col\">Use</th><th scope=\"col\">Energy</th><th "
       "scope=\"col\">Cost</th><th scope=\"col\">Year before</th><th "
       "scope=\"col\">Change</th></tr></thead>\n"
       "<tbody>\n"
       "<tr><th scope=\"row\" data-period=\"2024-01 &lt;a&gt;\">2024-01 "
       "&lt;a&gt;</th><td>31.13</td><td>319.03</td><td>27.23</td><td>25.50</"
       "td><td>22.05 %</td></tr>\n"
       "<tr><th "
       "scope=\"row\" "
       "data-period=\"2024-02\">2024-02</th><td>\xE2\x80\x93</"
       "td><td>\xE2\x80\x93</"
       "td><td>\xE2\x80\x93</td><td>\xE2\x80\x93</td><td>\xE2\x80\x93 "
       "%</td></tr>\n"
       "</tbody>\n"
       "<tfoot><tr><th "
       "scope=\"row\">Total</th><td>43.63</td><td>447.16</td><td>38.17</"
       "td><td></td><td></td></tr></tfoot></table></div>\n"
       "</div>\n"},
  };
  const double infinite = std::numeric_limits<double>::infinity();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseReport use;
    use.by = PeriodKind::kYear;
    use.has_energy = c.priced;
    use.has_cost = c.priced;
    use.has_previous = c.previous;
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
    use.total = period("Total", 43.625);
    if (c.previous) {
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
    const std::size_t table = html.find("<div class=\"table-wrap\">");
    ASSERT_NE(table, std::string::npos) << html;
    EXPECT_EQ(html.substr(table), c.table);
  }
}

TEST(RenderPage, EscapesEveryTextFromFilesAndRuns) {
  CollectionView collection;
  collection.ever_run = true;
  collection.lines = {"2024-03-04  failed  <img src=x onerror=alert(1)>"};
  collection.outcome = "Cannot open \"<b>\" & 'x'";
  const std::string figures = RenderFailure(
      PeriodKind::kDay, "Cannot open C:\\<script>alert(1)</script>",
      Language::kEnglish);
  const std::string html =
      RenderPage(figures, collection, "a\"b", Language::kEnglish);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
  EXPECT_NE(html.find("value=\"a&quot;b\""), std::string::npos);
  // The page's own script is the one script, from the server.
  EXPECT_EQ(Count(html, "<script"), 1);
  EXPECT_NE(html.find("<script src=\"/app.js\" defer></script>"),
            std::string::npos);
}

TEST(RenderPage, CarriesTheCollectionAndItsForm) {
  CollectionView collection;
  collection.ever_run = true;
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

  const std::string before =
      RenderPage("", CollectionView{}, "0123", Language::kEnglish);
  EXPECT_NE(before.find("No collection since the server started."),
            std::string::npos);
}

}  // namespace
}  // namespace torvalin
