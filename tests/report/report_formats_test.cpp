/*
 * Checks the three ways a UseReport is written: as a table, as CSV and as JSON. SampleReport
 * builds a report from reading lines by way of ReadingsCollector and BuildReport, while BillReport
 * fills the fields by hand to get paid, compared and forecast figures. The table and the CSV round
 * to two decimals with the separator they are given, and the tests cut them apart with Lines. JSON
 * is parsed back and compared by value, unrounded. SeparatorTest runs its tests once for each
 * entry of kDecimalSeparators.
 */
#include "report/report_formats.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "support/decimal_separators.h"
#include "text/decimal_number.h"
#include "text/markup_escape.h"

namespace torvalin {
namespace {

using testing::kDecimalSeparators;
using testing::SeparatorName;
using testing::WithSeparator;

// Two months from three readings: 1/3 of a unit a day in February.
UseReport SampleReport(bool factor, bool price) {
  // The use of February is 9.6666666666 over its 29 days, and March 1 takes the remaining 890.33,
  // so the total is 900. January gets no period: the first reading only marks where the use
  // begins.
  ReadingsCollector collector;
  for (const char* line :
       {"2024-01-31;100", "2024-02-29;109,6666666666", "2024-03-01;1000"}) {
    collector.AddLine(line);
  }
  ReportOptions options;
  // An option left unset leaves its figure, and with it the column, out of the report.
  if (factor) options.factor = 10;
  if (price) options.price = 0.25;
  return BuildReport(collector.Finish(), options);
}

// Cuts the text at each end mark and returns the lines without it. Text after the last mark is not
// returned; it makes the check at the end fail, because start then stops short of the size.
std::vector<std::string> Lines(const std::string& text,
                               const std::string& end = "\n") {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(end, start)) != std::string::npos;
       start = at + end.size()) {
    lines.push_back(text.substr(start, at - start));
  }
  EXPECT_EQ(start, text.size()) << "the last line ends too";
  return lines;
}

// Counts characters of UTF-8 text by leaving out continuation bytes, those of the form 10xxxxxx. A
// separator of two bytes thus counts as one, as it does in the width of a column.
size_t Characters(const std::string& text) {
  size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

class SeparatorTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SeparatorTest, TableIsAlignedWithTheLocalesSeparator) {
  const std::string separator = GetParam();
  const std::vector<std::string> lines =
      Lines(FormatTable(SampleReport(true, true), separator));
  // The header, two months, a rule of dashes, the total and the line of units.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].substr(0, 6), "Period");
  // The line of units is left out here, as it is a sentence and not a row of the table.
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Characters(lines[i]), Characters(lines[0])) << lines[i];
  }
  // Under the table, what its figures are in.
  EXPECT_EQ(lines[5], "Use in m³, energy in kWh, cost in EUR.");
  EXPECT_EQ(lines[3].find_first_not_of('-'), std::string::npos);
  // Numbers stand right-aligned under their header.
  std::istringstream header(lines[0]), february(lines[1]), total(lines[4]);
  std::vector<std::string> names, cells, totals;
  for (std::string word; header >> word;) names.push_back(word);
  for (std::string word; february >> word;) cells.push_back(word);
  for (std::string word; total >> word;) totals.push_back(word);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Period", "Use", "Days", "Estimated",
                                      "Anomalies", "Energy", "Cost"}));
  // Energy and cost come from the unrounded use: 9.6667 × 10 is written as 96.67, where the
  // rounded 9.67 would give 96.70. The cost is 96.6667 × 0.25 = 24.1667.
  EXPECT_EQ(cells, (std::vector<std::string>{
                       "2024-02", WithSeparator("9#67", separator), "29", "29",
                       "0", WithSeparator("96#67", separator),
                       WithSeparator("24#17", separator)}));
  EXPECT_EQ(totals[0], "Total");
  // The last cell ends where the line ends, so no blanks trail behind it.
  EXPECT_EQ(lines[1].rfind(cells.back()) + cells.back().size(),
            lines[1].size());
}

TEST_P(SeparatorTest, CsvHasTheCsvFilesSeparatorsAndLineEnds) {
  const std::string separator = GetParam();
  const std::vector<std::string> lines =
      Lines(FormatCsv(SampleReport(false, true), separator), "\r\n");
  // Without a factor the price applies to the use itself: 9.6667 × 0.25 = 2.4167 and 890.3333 ×
  // 0.25 = 222.5833. There is no Energy column then, although there is a cost.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Period;Use;Days;Estimated;Anomalies;Cost",
                       WithSeparator("2024-02;9#67;29;29;0;2#42", separator),
                       WithSeparator("2024-03;890#33;1;0;0;222#58", separator),
                       WithSeparator("Total;900#00;30;29;0;225#00", separator),
                   }));
  // The text was cut at CR LF, so a CR or LF left inside a line would be a line end of another
  // kind.
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\r'), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Separators, SeparatorTest,
                         ::testing::ValuesIn(kDecimalSeparators),
                         SeparatorName);

TEST(ReportFormatsTest, AHugeUseKeepsItsDigitsInTheTableAndTheCsv) {
  // No file holds such a reading any more (LoadReadings refuses one above
  // 10^12), but energies and costs go past 2^52 all the same.
  const std::vector<Reading> readings = {{*ParseDateText("2024-01-31"), 1},
                                         {*ParseDateText("2024-02-01"), 1e307}};
  // The readings go straight to BuildReport, past the parser and its bound.
  const UseReport report = BuildReport(readings, ReportOptions());
  // Exact equality holds because subtracting 1 from 1e307 does not change the double.
  ASSERT_EQ(report.total.use, 1e307);
  const std::vector<std::string> table = Lines(FormatTable(report, "."));
  const std::vector<std::string> csv = Lines(FormatCsv(report, "."), "\r\n");
  ASSERT_EQ(table.size(), 5u);  // the units' line last
  // The CSV has neither a rule nor a line of units, so its total is at index 2, while the table's
  // is at index 3.
  ASSERT_EQ(csv.size(), 3u);
  // The Use column of the period's line and of the totals' line.
  std::vector<std::string> uses;
  for (const std::string& line : {table[1], table[3]}) {
    std::istringstream cells(line);
    std::string period, use;
    cells >> period >> use;
    uses.push_back(use);
  }
  for (const std::string& line : {csv[1], csv[2]}) {
    const size_t start = line.find(';') + 1;
    // The Use cell lies between the first and the second semicolon.
    uses.push_back(line.substr(start, line.find(';', start) - start));
  }
  for (const std::string& use : uses) {
    // Read back, the digits must give the same double, which a rounding that overflowed or lost
    // digits would not.
    EXPECT_EQ(ParseDecimalNumber(use), 1e307) << use;
  }
}

TEST(ReportFormatsTest, JsonIsUnroundedWithEnergyAndCostOnlyWhenAsked) {
  // The four combinations show that energy depends on the factor alone and cost on the price
  // alone.
  for (const bool factor : {false, true}) {
    for (const bool price : {false, true}) {
      const UseReport report = SampleReport(factor, price);
      const nlohmann::json json = nlohmann::json::parse(FormatJson(report));
      EXPECT_EQ(json["by"], "month");
      ASSERT_EQ(json["periods"].size(), 2u);
      const nlohmann::json& february = json["periods"][0];
      EXPECT_EQ(february["period"], "2024-02");
      EXPECT_DOUBLE_EQ(february["use"].get<double>(), report.periods[0].use);
      // 9.67 is what the table shows; JSON must carry the full value.
      EXPECT_NE(february["use"].get<double>(), 9.67);
      EXPECT_EQ(february["days"], 29);
      EXPECT_EQ(february["estimated"], 29);
      EXPECT_EQ(february["anomalies"], 0);
      EXPECT_EQ(february.contains("energy"), factor);
      EXPECT_EQ(february.contains("cost"), price);
      const nlohmann::json& total = json["total"];
      // The total is an object without a name, unlike the periods.
      EXPECT_FALSE(total.contains("period"));
      EXPECT_EQ(total.contains("energy"), factor);
      EXPECT_EQ(total.contains("cost"), price);
      EXPECT_DOUBLE_EQ(total["use"].get<double>(), report.total.use);
      if (factor && price) {
        // 10 kWh a unit at 0.25 each make 2.5 a unit, so 900 units cost 2250.
        EXPECT_DOUBLE_EQ(total["cost"].get<double>(), report.total.use * 2.5);
      }
    }
  }
}

TEST(ReportFormatsTest, AnEmptyReportKeepsItsShape) {
  const UseReport empty = BuildReport({}, ReportOptions{});
  const nlohmann::json json = nlohmann::json::parse(FormatJson(empty));
  // Without readings the list is an empty array and not null, and the total is still there with
  // zeros, so a program reading the JSON needs no special case.
  EXPECT_TRUE(json["periods"].is_array());
  EXPECT_TRUE(json["periods"].empty());
  EXPECT_EQ(json["total"]["use"], 0);
  EXPECT_EQ(json["total"]["days"], 0);
  // at() throws if the key is missing, whereas operator[] on a const value requires it to be
  // there.
  EXPECT_EQ(json.at("notes"), nlohmann::json::array());
  EXPECT_EQ(FormatCsv(empty, ","),
            "Period;Use;Days;Estimated;Anomalies\r\nTotal;0,00;0;0;0\r\n");
  // The header, the rule, the total and the units.
  EXPECT_EQ(Lines(FormatTable(empty, ".")).size(), 4u);  // the units last
  EXPECT_EQ(
      json["units"],
      nlohmann::json({{"use", "m³"}, {"energy", "kWh"}, {"currency", "EUR"}}));
}

TEST(ReportFormatsTest, JsonHoldsTheNotes) {
  UseReport report = SampleReport(false, false);
  // The notes are set by hand. The quotation marks in the first show that notes are escaped on
  // their way into the JSON.
  report.notes = {"0224-03-15: first \"note\"", "2204-03-16: second"};
  const nlohmann::json json = nlohmann::json::parse(FormatJson(report));
  EXPECT_EQ(json.at("notes"), nlohmann::json(report.notes));
  EXPECT_EQ(json.at("periods").size(), 2u);
  EXPECT_TRUE(json.at("total").is_object());
}

// A quotation mark, a backslash, a line feed and control bytes must survive the way into JSON and
// back. Bytes that are not valid UTF-8 become U+FFFD, one for each byte: the E4 gives one, and the
// three bytes that encode a surrogate give three.
TEST(ReportFormatsTest, JsonStringsAreEscaped) {
  const std::string text = "a\"b\\c\nd\x01";
  EXPECT_EQ(nlohmann::json::parse(JsonString(text)).get<std::string>(), text);
  // nlohmann-json takes only valid UTF-8.
  EXPECT_EQ(nlohmann::json::parse(JsonString("M\xE4rz \xED\xA0\x80\x1F"))
                .get<std::string>(),
            "M\xEF\xBF\xBDrz \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\x1F");
  EXPECT_EQ(ParseReportFormat("json"), ReportFormat::kJson);
  // An unknown name gives an empty result, which leaves it to the caller to complain.
  EXPECT_FALSE(ParseReportFormat("xml"));
}

// A billing year without a tariff, and one priced, compared and forecast.
UseReport BillReport() {
  UseReport report;
  report.by = PeriodKind::kBill;
  // These flags switch the columns on for the whole report; a period that lacks a figure leaves
  // its cell empty.
  report.has_energy = report.has_cost = report.has_paid = true;
  report.has_previous = report.has_forecast = true;
  // The first period is filled completely before the second is added, since growing a vector may
  // move its elements and leave this reference dangling.
  PeriodUse& first = report.periods.emplace_back();
  first.name = "2024-09-01";
  first.use = 5;
  first.days = 5;
  // Set to 0 and not left empty: nothing was paid, which must show as 0,00 and not as a missing
  // figure.
  first.paid = 0;
  PeriodUse& second = report.periods.emplace_back();
  second.name = "2025-09-01";
  second.use = 15;
  second.days = 10;
  second.energy = 150;
  second.cost = 17.5;
  second.paid = 20;
  // The balance is the cost less what was paid, 17.5 - 20, so a negative one is money to come
  // back.
  second.balance = -2.5;
  second.previous = UseFigures{10, 100, std::nullopt, std::nullopt};
  // In percent: from 10 to 15 is 50 more.
  second.change = 50;
  second.forecast = UseFigures{30.25, 302.5, 35, std::nullopt};
  second.forecast->paid = 240;
  // 240 in all are 12 instalments of 20. This number appears in neither the CSV nor the JSON
  // expected below.
  second.forecast->instalments = 12;
  second.forecast->balance = 35 - 240;
  report.total.name = "Total";
  report.total.use = 20;
  report.total.days = 15;
  // Energy and cost of the total come from the second period alone, as the first has neither.
  report.total.energy = 150;
  report.total.cost = 17.5;
  report.total.paid = 20;
  report.total.balance = -2.5;
  return report;
}

TEST(ReportFormatsTest, BillsComparisonsAndForecastsHaveColumnsOfTheirOwn) {
  const UseReport report = BillReport();
  // A figure that is missing leaves its cell empty but keeps its semicolon, so all lines have 17
  // cells. The total leaves the eight columns from Previous on empty, because comparison and
  // forecast belong to single periods.
  EXPECT_EQ(FormatCsv(report, ","),
            "Period;Use;Days;Estimated;Anomalies;Energy;Cost;Paid;Balance;"
            "Previous;PreviousCost;Change;Forecast;ForecastEnergy;"
            "ForecastCost;ForecastPaid;ForecastBalance\r\n"
            "2024-09-01;5,00;5;0;0;;;0,00;;;;;;;;;\r\n"
            "2025-09-01;15,00;10;0;0;150,00;17,50;20,00;-2,50;10,00;;50,00;"
            "30,25;302,50;35,00;240,00;-205,00\r\n"
            "Total;20,00;15;0;0;150,00;17,50;20,00;-2,50;;;;;;;;\r\n");

  // Every line of the table has a word in each column: a dash for none.
  const std::vector<std::string> lines = Lines(FormatTable(report, "."));
  ASSERT_EQ(lines.size(), 6u);  // the units' line last
  // Splitting at blanks finds the columns only because of the dashes; a cell left blank would
  // vanish and shift the ones after it.
  const auto words = [](const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> all;
    for (std::string word; in >> word;) all.push_back(word);
    return all;
  };
  EXPECT_EQ(words(lines[0]).size(), 17u);
  EXPECT_EQ(words(lines[1]),
            (std::vector<std::string>{"2024-09-01", "5.00", "5", "0", "0", "-",
                                      "-", "0.00", "-", "-", "-", "-", "-", "-",
                                      "-", "-", "-"}));
  EXPECT_EQ(words(lines[2]).size(), 17u);
  // Index 3 is the rule, so the total follows at 4.
  EXPECT_EQ(words(lines[4]).size(), 17u);

  const nlohmann::json json = nlohmann::json::parse(FormatJson(report));
  EXPECT_EQ(json["by"], "bill");
  const nlohmann::json& first = json["periods"][0];
  // A figure whose column is switched on but which the period lacks is written as null, so its key
  // can be relied on.
  EXPECT_TRUE(first.at("energy").is_null());
  EXPECT_TRUE(first.at("cost").is_null());
  EXPECT_EQ(first.at("paid"), 0);
  EXPECT_TRUE(first.at("balance").is_null());
  EXPECT_TRUE(first.at("previous").is_null());
  EXPECT_TRUE(first.at("change").is_null());
  // The forecast is the exception: a period without one has no such key at all.
  EXPECT_FALSE(first.contains("forecast"));
  const nlohmann::json& second = json["periods"][1];
  EXPECT_EQ(
      second.at("previous"),
      nlohmann::json::parse(R"({"use": 10, "energy": 100, "cost": null})"));
  EXPECT_EQ(second.at("change"), 50);
  // The forecast balance is 35 - 240 = -205.
  EXPECT_EQ(second.at("forecast"),
            nlohmann::json::parse(R"({"use": 30.25, "energy": 302.5,
                                      "cost": 35, "paid": 240,
                                      "balance": -205})"));
  EXPECT_EQ(second.at("balance"), -2.5);
  const nlohmann::json& total = json["total"];
  EXPECT_EQ(total.at("paid"), 20);
  // The total has no such keys, not even as null, although the report's flags are set.
  EXPECT_FALSE(total.contains("previous"));
  EXPECT_FALSE(total.contains("forecast"));

  // None of these columns without their figures.
  const UseReport plain = SampleReport(true, true);
  EXPECT_EQ(Lines(FormatCsv(plain, "."), "\r\n")[0],
            "Period;Use;Days;Estimated;Anomalies;Energy;Cost");
  const nlohmann::json plain_json = nlohmann::json::parse(FormatJson(plain));
  for (const char* key :
       {"paid", "balance", "previous", "change", "forecast"}) {
    // contains would find a key holding null too, so this proves that the keys are not written at
    // all.
    EXPECT_FALSE(plain_json["periods"][0].contains(key)) << key;
    EXPECT_FALSE(plain_json["total"].contains(key)) << key;
  }
}

}  // namespace
}  // namespace torvalin
