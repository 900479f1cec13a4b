// Runs the real `torvalin-cli report` on CSV files of its own.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/run_process.h"
#include "support/svg_chart.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

using testing::ProcessResult;
using testing::RunProcess;
using testing::TempFolder;

// The figures of the bill's columns ("Paid", "Previous", "DegreeDays", …)
// by the CSV header's names; none for a figure the period lacks.
using Figures = std::map<std::string, std::optional<double>>;

// One period of a report, or its totals, in the form the three readers and the expected values
// share, so that ExpectRows can compare any format with the same list. The constructor's defaults
// let an expected row stop after the anomalies: {"2024-03-02", 1.5, 1, 0, 0} has no energy, no
// cost and no figures.
struct Row {
  // Parameters and members share their names: inside the parentheses the name means the parameter,
  // so std::move(period) takes the argument's text and not that of the member being built.
  Row(std::string period, double use, long long days, long long estimated,
      long long anomalies, std::optional<double> energy = std::nullopt,
      std::optional<double> cost = std::nullopt, Figures figures = {})
      : period(std::move(period)),
        use(use),
        days(days),
        estimated(estimated),
        anomalies(anomalies),
        energy(energy),
        cost(cost),
        figures(std::move(figures)) {}

  // The period's name as the report prints it: 2024-03-02, 2020-W53, 2024-03 or 2024, a billing
  // year's first day such as 2024-09-01, or "Total" for the sums.
  std::string period;
  double use;
  // Days with a known use. A day on which the reading falls counts as an anomaly instead: 102 on 2
  // March and 50 on 3 March give the 3rd 0 days and 1 anomaly.
  long long days;
  // Those of the days whose use comes from spreading a gap between readings; they are counted in
  // days as well, so four days filled from one gap are 4 and 4.
  long long estimated;
  long long anomalies;
  // None both when the report has no such column and when the period's cell is empty. The two look
  // the same here, unlike in figures, where a missing column has no entry.
  std::optional<double> energy;
  std::optional<double> cost;
  Figures figures;  // the expected ones only, or all that were read
};

// A cell's figure: "-" in the table and "" in CSV stand for none.
std::optional<double> FigureOf(const std::string& cell) {
  // Both forms of "none" must go before the conversion, because std::stod throws on an empty text
  // and on a lone "-".
  if (cell.empty() || cell == "-") return std::nullopt;
  // std::stod follows the locale of this test process, not the one a report was run in. In the "C"
  // locale it would stop at a comma and read "1,50" as 1, which is why the test of the comma
  // locale compares text instead of rows.
  return std::stod(cell);
}

// The row of a line of the table or the CSV file, by the header's columns.
Row RowOf(const std::vector<std::string>& header,
          const std::vector<std::string>& cells) {
  // The first five columns are taken by position, the later ones by name, since the options, the
  // ledger and the temperatures decide which of them there are. Both readers check before the call
  // that cells is as long as header; the loop below relies on that.
  Row row(cells[0], std::stod(cells[1]), std::stoll(cells[2]),
          std::stoll(cells[3]), std::stoll(cells[4]));
  for (size_t i = 5; i < header.size(); ++i) {
    if (header[i] == "Energy") {
      row.energy = FigureOf(cells[i]);
    } else if (header[i] == "Cost") {
      row.cost = FigureOf(cells[i]);
    } else {
      // An empty cell is entered too, as none. So an expected std::nullopt means "the column is
      // there but has no figure", which differs from a column that is missing.
      row.figures[header[i]] = FigureOf(cells[i]);
    }
  }
  return row;
}

// The rows of each format, read back as a user's program would read them.
std::vector<Row> FromTable(const std::string& out) {
  // Cells are split at white space, whatever the columns' widths. That works only because no cell
  // is blank: a missing figure is printed as "-".
  std::istringstream lines(out);
  std::vector<Row> rows;
  std::vector<std::string> header;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> cells;
    for (std::string word; words >> word;) cells.push_back(word);
    // The first line with a word on it is the header; it fixes how many cells the rows after it
    // must have.
    if (header.empty()) {
      header = cells;
      continue;
    }
    if (cells.size() == 1 &&
        cells[0].find_first_not_of('-') == std::string::npos) {
      continue;  // the rule above the totals
    }
    // The line under the table that says what the open period's mark
    // means, and the mark after its name.
    if (line.starts_with("* ")) break;
    // The mark belongs to the table only. Without it "2024-12*" becomes "2024-12", the name the
    // same period has in the other two formats and in the expected rows.
    if (!cells.empty() && cells[0].ends_with('*')) cells[0].pop_back();
    // ASSERT_EQ needs a function that returns void, so the mismatch is recorded here with the
    // line's text and the next statement leaves. Going on would let RowOf read past the end of a
    // short row.
    EXPECT_EQ(cells.size(), header.size()) << line;
    if (cells.size() != header.size()) return rows;
    rows.push_back(RowOf(header, cells));
    if (rows.back().period == "Total") break;  // the units' line follows
  }
  return rows;
}

// Splits at CR LF and at semicolons, with no handling of quotes. Text after the last CR LF is not
// parsed; the check on start after the loop finds it.
std::vector<Row> FromCsv(const std::string& out) {
  std::vector<Row> rows;
  std::vector<std::string> header;
  size_t start = 0;
  for (size_t end; (end = out.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    // Every cell, an empty one at the end of the line too.
    std::vector<std::string> cells;
    const std::string line = out.substr(start, end - start);
    // Splits by hand, since std::getline would drop an empty last cell: "2024-03;" gives "2024-03"
    // and "". A semicolon as the last character sets from to the line's length, for which substr
    // still returns an empty text.
    for (size_t from = 0;;) {
      const size_t semicolon = line.find(';', from);
      // For the last cell semicolon is npos, and the huge count that results is cut by substr to
      // the rest of the line.
      cells.push_back(line.substr(from, semicolon - from));
      if (semicolon == std::string::npos) break;
      from = semicolon + 1;
    }
    if (header.empty()) {
      header = cells;
      continue;
    }
    EXPECT_EQ(cells.size(), header.size());
    // As in FromTable: a row of the wrong length has already been recorded as a failure and must
    // not reach RowOf.
    if (cells.size() != header.size()) return rows;
    rows.push_back(RowOf(header, cells));
  }
  // After the last CR LF start stands just behind it, so any text left over, such as a line ended
  // by a bare LF, makes the two differ.
  EXPECT_EQ(start, out.size()) << "every line ends in CR LF";
  // The first LF must directly follow the first CR. An output without any line end fails as well,
  // because npos - 1 is not npos.
  EXPECT_EQ(out.find('\n', 0) - 1, out.find('\r', 0));
  return rows;
}

// Turns the JSON report into the rows the other two formats give: the periods in their order, then
// the total. Members every report must have are read with at(), which throws when one is missing
// and so fails the test; the optional ones are asked for with contains() first.
std::vector<Row> FromJson(const std::string& out) {
  std::vector<Row> rows;
  const nlohmann::json json = nlohmann::json::parse(out);
  // The name is a parameter because the total is a JSON object of the same shape that takes its
  // name "Total" from here.
  auto row_of = [](const nlohmann::json& object, const std::string& name) {
    Row row{name, object.at("use").get<double>(),
            object.at("days").get<long long>(),
            object.at("estimated").get<long long>(),
            object.at("anomalies").get<long long>()};
    // null stands for a figure the period lacks. It has to be caught before get<double>(), which
    // throws on null.
    const auto figure = [](const nlohmann::json& value) {
      return value.is_null() ? std::nullopt
                             : std::optional<double>(value.get<double>());
    };
    // The object is const, and on a const object operator[] must not be given a key that is
    // missing; hence contains() before it, here and below.
    if (object.contains("energy")) row.energy = figure(object["energy"]);
    if (object.contains("cost")) row.cost = figure(object["cost"]);
    // The columns' names for JSON's members.
    static const std::pair<const char*, const char*> kMembers[] = {
        {"Paid", "paid"},
        {"Balance", "balance"},
        {"Change", "change"},
        {"DegreeDays", "degree_days"},
        {"UsePerDegreeDay", "use_per_degree_day"},
        {"NoTemperature", "no_temperature"}};
    // A member the object lacks gets no entry, so ExpectRows reports an expected column as missing
    // instead of as empty.
    for (const auto& [column, member] : kMembers) {
      if (object.contains(member)) row.figures[column] = figure(object[member]);
    }
    // JSON nests the year before, {"previous": {"use": …, "cost": …}}, where the other formats
    // have the columns Previous and PreviousCost. A null means there is nothing to compare with,
    // and both columns become none.
    if (object.contains("previous")) {
      const nlohmann::json& previous = object["previous"];
      row.figures["Previous"] =
          previous.is_null() ? std::nullopt : figure(previous.at("use"));
      row.figures["PreviousCost"] =
          previous.is_null() || !previous.contains("cost")
              ? std::nullopt
              : figure(previous.at("cost"));
    }
    // Flattened like "previous", but the object itself may not be null: a forecast must have
    // "use", whose value may be null.
    if (object.contains("forecast")) {
      row.figures["Forecast"] = figure(object["forecast"].at("use"));
      if (object["forecast"].contains("cost")) {
        row.figures["ForecastCost"] = figure(object["forecast"]["cost"]);
      }
      // Paid and balance come as a pair: with "paid" present, a missing "balance" throws.
      if (object["forecast"].contains("paid")) {
        row.figures["ForecastPaid"] = figure(object["forecast"]["paid"]);
        row.figures["ForecastBalance"] =
            figure(object["forecast"].at("balance"));
      }
    }
    return row;
  };
  for (const nlohmann::json& period : json.at("periods")) {
    rows.push_back(row_of(period, period.at("period").get<std::string>()));
  }
  // The total goes last, where the table and the CSV file have it, so that one expected list fits
  // all three.
  rows.push_back(row_of(json.at("total"), "Total"));
  return rows;
}

// One input and what the report must make of it in every format. The last three members have
// defaults, so a case can stop after its expected rows.
struct Case {
  const char* name;
  std::string csv;
  // Without --csv, --temperatures and --format, which the test adds itself.
  std::vector<std::string> options;
  std::vector<Row> expected;      // the totals last
  std::string tariffs = "";       // Tariffs.csv beside the CSV file, if any
  std::string temperatures = "";  // given with --temperatures, if any
  // Compared with the whole error output of the table run, so the default "" demands that the
  // report notes nothing.
  std::string err = "";           // the notes
};

// Daily readings from |first| to |last|, each |daily| above the one
// before, the first |start|.
std::string Daily(const char* first, const char* last, double start,
                  double daily) {
  // Takes dates as yyyy-mm-dd, the year, month and day being read at offsets 0, 5 and 8, where
  // atoi stops at the hyphen. Daily("2024-01-01", "2024-01-10", 100, 3) writes ten readings from
  // 100.00 to 127.00, which make nine days of use, 27 in all.
  std::string lines;
  double value = start;
  // The loop has no condition of its own; only the return inside ends it. So |last| must be a real
  // date, written in full and not before |first|.
  for (auto day = std::chrono::sys_days(
           std::chrono::year_month_day(std::chrono::year(std::atoi(first)),
                                       std::chrono::month(std::atoi(first + 5)),
                                       std::chrono::day(std::atoi(first + 8))));
       ; day += std::chrono::days(1)) {
    const std::chrono::year_month_day date(day);
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02u-%02u;%.2f\r\n",
                  static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), value);
    lines += text;
    // The first ten characters are the date. The test comes after the line is added, so |last| has
    // a reading too.
    if (std::string(text, 10) == last) return lines;
    value += daily;
  }
}

// In every case a reading's rise belongs to the days after the reading before it, up to and
// including its own day, so the first reading gives no day. 100 on 1 March and 108 on 5 March make
// 2 for each of 2 to 5 March, all four estimated. A reading of 0 counts as none: 100, 0, 104 is
// one gap of two days at 2. The cost is reckoned by the day: 31 days at 1 a day with a new price
// on the 15th cost 14 × 1 + 17 × 2 = 48.
std::vector<Case> Cases() {
  // The billing year from 1 September has 196 days up to 15 March. Four instalments of 50 and
  // three of 60 make 380 paid; by the end of August it is 4 × 50 + 8 × 60 = 680. Temperatures of
  // 10, 16 and 5 give 5 + 0 + 10 = 15 degree days at a limit of 15: a warmer day adds nothing, and
  // the day without a temperature is counted apart. Readings from 15 October on leave 365 - 45 =
  // 320 days of the billing year, so 3200 of use at 0.1 is the expected cost of 320.
  return {
      {"consecutive days",
       "Date;Value\r\n2024-03-01;100,00\r\n2024-03-02;101,50\r\n"
       "2024-03-03;103,00\r\n",
       {"--by", "day"},
       {{"2024-03-02", 1.5, 1, 0, 0},
        {"2024-03-03", 1.5, 1, 0, 0},
        {"Total", 3, 2, 0, 0}}},
      {"a gap spread over several days",
       "Date;Value\r\n2024-03-01;100,00\r\n2024-03-05;108,00\r\n",
       {"--by", "day"},
       {{"2024-03-02", 2, 1, 1, 0},
        {"2024-03-03", 2, 1, 1, 0},
        {"2024-03-04", 2, 1, 1, 0},
        {"2024-03-05", 2, 1, 1, 0},
        {"Total", 8, 4, 4, 0}}},
      {"a decreasing reading",
       "2024-03-01;100,00\r\n2024-03-02;102,00\r\n2024-03-03;50,00\r\n"
       "2024-03-04;51,00\r\n",
       {"--by", "day"},
       {{"2024-03-02", 2, 1, 0, 0},
        {"2024-03-03", 0, 0, 0, 1},
        {"2024-03-04", 1, 1, 0, 0},
        {"Total", 3, 2, 0, 1}}},
      {"a zero reading",
       "2024-03-01;100,00\r\n2024-03-02;0,00\r\n2024-03-03;104,00\r\n",
       {"--by", "day"},
       {{"2024-03-02", 2, 1, 1, 0},
        {"2024-03-03", 2, 1, 1, 0},
        {"Total", 4, 2, 2, 0}}},
      {"a duplicate date: its last line counts",
       "2024-03-01;100,00\r\n2024-03-02;150,00\r\n2024-03-02;103,00\r\n",
       {"--by", "day"},
       {{"2024-03-02", 3, 1, 0, 0}, {"Total", 3, 1, 0, 0}}},
      {"rows out of order",
       "Date;Value\r\n2024-03-03;106,00\r\n2024-03-01;100,00\r\n"
       "2024-03-02;103,00\r\n",
       {"--by", "day"},
       {{"2024-03-02", 3, 1, 0, 0},
        {"2024-03-03", 3, 1, 0, 0},
        {"Total", 6, 2, 0, 0}}},
      {"a note line and a blank line",
       "Date;Value\r\nread by hand on 2024-03-02;\r\n2024-03-01;100,00\r\n"
       "\r\n2024-03-02;101,00\n",
       {"--by", "day"},
       {{"2024-03-02", 1, 1, 0, 0}, {"Total", 1, 1, 0, 0}}},
      {"mixed separators",
       "2024-03-01;100,25\r\n2024-03-02;101.75\r\n2024-03-03;102,25\r\n",
       {"--by", "day"},
       {{"2024-03-02", 1.5, 1, 0, 0},
        {"2024-03-03", 0.5, 1, 0, 0},
        {"Total", 2, 2, 0, 0}}},
      {"a week across a year's end",
       "2020-12-27;100,00\r\n2021-01-10;114,00\r\n",
       {"--by", "week"},
       {{"2020-W53", 7, 7, 7, 0},
        {"2021-W01", 7, 7, 7, 0},
        {"Total", 14, 14, 14, 0}}},
      {"--from and --to cutting a gap",
       "2024-02-25;100,00\r\n2024-03-06;110,00\r\n",
       {"--from", "2024-02-28", "--to", "2024-03-02"},
       {{"2024-02", 2, 2, 2, 0},
        {"2024-03", 2, 2, 2, 0},
        {"Total", 4, 4, 4, 0}}},
      {"factor and price",
       "2024-01-31;1000,00\r\n2024-02-29;1100,00\r\n2024-03-01;1101,00\r\n",
       {"--factor", "10,5", "--price", "0.12", "--by", "month"},
       {{"2024-02", 100, 29, 29, 0, 1050, 126},
        {"2024-03", 1, 1, 0, 0, 10.5, 1.26},
        {"Total", 101, 30, 29, 0, 1060.5, 127.26}}},
      {"a price without a factor",
       "2024-01-31;1000,00\r\n2024-12-31;1100,00\r\n",
       {"--price", "2", "--by", "year"},
       {{"2024", 100, 335, 335, 0, std::nullopt, 200},
        {"Total", 100, 335, 335, 0, std::nullopt, 200}}},
      {"a price change on the 15th: 14 days at 1, 17 at 2",
       "2024-02-29;100\r\n2024-03-31;131\r\n",
       {},
       {{"2024-03", 31, 31, 31, 0, std::nullopt, 48},
        {"Total", 31, 31, 31, 0, std::nullopt, 48}},
       "From;Price\r\n2024-03-01;1\r\n2024-03-15;2\r\n"},
      {"a standing charge over a gap without a rise and after a fall",
       "2024-03-01;100\r\n2024-03-05;100\r\n2024-03-08;90\r\n",
       {},
       {{"2024-03", 0, 4, 4, 1, std::nullopt, 7 * 0.5},
        {"Total", 0, 4, 4, 1, std::nullopt, 7 * 0.5}},
       "From;Price;PerDay\n2024-01-01;1;0,5\n"},
      {"a factor from the calorific value and the z-number",
       "2024-03-01;100\r\n2024-03-02;110\r\n",
       {"--by", "day"},
       {{"2024-03-02", 10, 1, 0, 0, 106.4, 10.64},
        {"Total", 10, 1, 0, 0, 106.4, 10.64}},
       "From;CalorificValue;ZNumber;Price\n2024-01-01;11,2;0,95;0,1\n"},
      {"an empty cell takes the row before's",
       "2024-03-01;100\r\n2024-03-02;101\r\n2024-03-03;103\r\n",
       {"--by", "day"},
       {{"2024-03-02", 1, 1, 0, 0, 10, 2},
        {"2024-03-03", 2, 1, 0, 0, 20, 5},
        {"Total", 3, 2, 0, 0, 30, 7}},
       "From;Factor;Price;PerDay\n2024-03-01;10;0,1;1\n2024-03-03;;0,2;\n"},
      {"days before the first row",
       "2023-11-30;100\r\n2024-01-31;162\r\n",
       {},
       {{"2023-12", 31, 31, 31, 0, std::nullopt, std::nullopt},
        {"2024-01", 31, 31, 31, 0, 310, 31},
        {"Total", 62, 62, 62, 0, 310, 31}},
       "From;Factor;Price\n2024-01-01;10;0,1\n",
       "",
       "no tariff before 2024-01-01: 31 days without cost\n"},
      {"a billing year from 09-01 with instalments",
       "2024-08-31;1000\r\n2025-03-15;2960\r\n",
       {"--by", "bill", "--billing-start", "09-01"},
       {{"2024-09-01",
         1960,
         196,
         196,
         0,
         std::nullopt,
         196,
         {{"Paid", 4 * 50 + 3 * 60}, {"Balance", 196 - 380}}},
        {"Total",
         1960,
         196,
         196,
         0,
         std::nullopt,
         196,
         {{"Paid", 380}, {"Balance", 196 - 380}}}},
       "From;Price;Instalment\n2024-09-01;0,1;50\n2025-01-01;;60\n"},
      {"--compare by month",
       "2023-02-28;100\r\n2023-03-31;131\r\n2024-02-29;500\r\n"
       "2024-03-31;562\r\n",
       {"--compare", "--from", "2024-03-01"},
       {{"2024-03",
         62,
         31,
         31,
         0,
         std::nullopt,
         std::nullopt,
         {{"Previous", 31}, {"Change", 100}}},
        {"Total", 62, 31, 31, 0}}},
      {"--compare by ISO week: 2019 has no week 53",
       "2019-12-29;50\r\n2020-01-12;64\r\n2020-12-27;100\r\n"
       "2021-01-10;114\r\n",
       {"--compare", "--by", "week", "--from", "2020-12-28"},
       {{"2020-W53",
         7,
         7,
         7,
         0,
         std::nullopt,
         std::nullopt,
         {{"Previous", std::nullopt}, {"Change", std::nullopt}}},
        {"2021-W01",
         7,
         7,
         7,
         0,
         std::nullopt,
         std::nullopt,
         {{"Previous", 7}, {"Change", 0}}},
        {"Total", 14, 14, 14, 0}}},
      {"--compare by day: 29 February beside 28 February",
       "2023-02-27;10\r\n2023-02-28;12\r\n2024-02-28;20\r\n"
       "2024-02-29;23\r\n",
       {"--compare", "--by", "day", "--from", "2024-02-29"},
       {{"2024-02-29",
         3,
         1,
         0,
         0,
         std::nullopt,
         std::nullopt,
         {{"Previous", 2}, {"Change", 50}}},
        {"Total", 3, 1, 0, 0}}},
      {"degree days with a day without a temperature",
       "2024-03-01;100\r\n2024-03-05;108\r\n",
       {},
       {{"2024-03",
         8,
         4,
         4,
         0,
         std::nullopt,
         std::nullopt,
         {{"DegreeDays", 15},
          {"UsePerDegreeDay", 8.0 / 15},
          {"NoTemperature", 1}}},
        {"Total",
         8,
         4,
         4,
         0,
         std::nullopt,
         std::nullopt,
         {{"DegreeDays", 15}, {"NoTemperature", 1}}}},
       "",
       "Date;Temperature\n2024-03-02;10\n2024-03-03;16\n2024-03-05;5\n"},
      {"a forecast without a year before: the mean of the days so far",
       Daily("2024-01-01", "2024-01-10", 100, 3),
       {"--forecast"},
       {{"2024-01",
         27,
         9,
         0,
         0,
         std::nullopt,
         std::nullopt,
         {{"Forecast", 27 + 21 * 3}}},
        {"Total", 27, 9, 0, 0}}},
      {"a forecast from the year before, scaled by this year's use so far",
       Daily("2023-01-01", "2024-01-10", 100, 2),
       {"--forecast", "--from", "2024-01-01", "--price", "1"},
       // Ten days at 2 against the same ten days at 2: the 21 left at 2.
       {{"2024-01",
         20,
         10,
         0,
         0,
         std::nullopt,
         20,
         {{"Forecast", 20 + 21 * 2}, {"ForecastCost", 62}}},
        {"Total", 20, 10, 0, 0, std::nullopt, 20}}},
      {"--compare while December is open: 1 to 16 December beside 1 to 16 "
       "December",
       Daily("2023-11-30", "2023-12-31", 100, 1) +
           Daily("2024-11-30", "2024-12-16", 500, 2),
       {"--compare", "--from", "2024-12-01", "--price", "0,5"},
       {{"2024-12",
         32,
         16,
         0,
         0,
         std::nullopt,
         16,
         {{"Previous", 16}, {"PreviousCost", 8}, {"Change", 100}}},
        {"Total", 32, 16, 0, 0, std::nullopt, 16}}},
      {"--by bill --forecast with instalments: every one due in the year "
       "against the expected cost",
       Daily("2024-08-31", "2025-03-15", 1000, 10),
       {"--by", "bill", "--billing-start", "09-01", "--forecast"},
       // 196 days of 10 at 0.1 so far, the 169 left at 10 a day; 50 due
       // on each first up to December, 60 from January on.
       {{"2024-09-01",
         1960,
         196,
         0,
         0,
         std::nullopt,
         196,
         {{"Paid", 380},
          {"Balance", 196 - 380},
          {"Forecast", 3650},
          {"ForecastCost", 365},
          {"ForecastPaid", 680},
          {"ForecastBalance", 365 - 680}}},
        {"Total",
         1960,
         196,
         0,
         0,
         std::nullopt,
         196,
         {{"Paid", 380}, {"Balance", 196 - 380}}}},
       "From;Price;Instalment\n2024-09-01;0,1;50\n2025-01-01;;60\n"},
      {"a first billing year begun before the readings has no balance",
       Daily("2024-10-15", "2025-03-15", 1000, 10),
       {"--by", "bill", "--billing-start", "09-01", "--forecast"},
       {{"2024-09-01",
         1510,
         151,
         0,
         0,
         std::nullopt,
         151,
         {{"Paid", 380},
          {"Balance", std::nullopt},
          {"ForecastCost", 320},
          {"ForecastPaid", 680},
          {"ForecastBalance", std::nullopt}}},
        {"Total",
         1510,
         151,
         0,
         0,
         std::nullopt,
         151,
         {{"Paid", 380}, {"Balance", std::nullopt}}}},
       "From;Price;Instalment\n2024-09-01;0,1;50\n2025-01-01;;60\n",
       "",
       "billing year 2024-09-01: readings only from 2024-10-15 on, so no "
       "balance\n"},
  };
}

// Compares row by row. An ASSERT here leaves this function only, so the calling test still goes on
// to its next format. The tolerance is the format's: 0.005 where figures are printed with two
// decimals, so that 8 / 15 may be read back as 0.53, and next to nothing for JSON.
void ExpectRows(const std::vector<Row>& actual,
                const std::vector<Row>& expected, double tolerance) {
  // Fatal, because the loop uses the index of expected on actual as well.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Row& a = actual[i];
    const Row& e = expected[i];
    EXPECT_EQ(a.period, e.period);
    EXPECT_NEAR(a.use, e.use, tolerance) << e.period;
    EXPECT_EQ(a.days, e.days) << e.period;
    EXPECT_EQ(a.estimated, e.estimated) << e.period;
    EXPECT_EQ(a.anomalies, e.anomalies) << e.period;
    // Whether there is a value is settled first, since reading an empty optional is undefined. It
    // also makes a cost where none is expected a failure.
    ASSERT_EQ(a.energy.has_value(), e.energy.has_value()) << e.period;
    if (e.energy) {
      EXPECT_NEAR(*a.energy, *e.energy, tolerance) << e.period;
    }
    ASSERT_EQ(a.cost.has_value(), e.cost.has_value()) << e.period;
    if (e.cost) {
      EXPECT_NEAR(*a.cost, *e.cost, tolerance) << e.period;
    }
    // Only the columns a case names are looked at; others that were read are ignored. So a case of
    // --compare can leave the total's row without figures.
    for (const auto& [column, figure] : e.figures) {
      const auto found = a.figures.find(column);
      ASSERT_NE(found, a.figures.end()) << e.period << " " << column;
      // An expected none needs the column to be present and empty: the ISO week 2020-W53 must have
      // a Previous column without a figure, as 2019 had no such week.
      ASSERT_EQ(found->second.has_value(), figure.has_value())
          << e.period << " " << column;
      if (figure) {
        EXPECT_NEAR(*found->second, *figure, tolerance)
            << e.period << " " << column;
      }
    }
  }
}

// Runs the report with |options| put after a --config whose file no test writes. The stored
// settings of whoever runs the tests thus have no say in the result. Tests of the settings file
// call RunProcess themselves.
ProcessResult Report(const TempFolder& folder, std::vector<std::string> options,
                     const std::vector<std::string>& environment = {}) {
  std::vector<std::string> args = {"report", "--config",
                                   folder.Path("none.ini")};
  args.insert(args.end(), options.begin(), options.end());
  return RunProcess(TORVALIN_CLI_PATH, args, "", environment);
}

TEST(ReportCliTest, GivesTheRightUseInAllThreeFormats) {
  // Each case runs three times, the one list of options growing from run to run: first without
  // --format, which must give the table, then with csv, then with json.
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A new folder for each case: a Tariffs.csv left behind by one case would put a price on the
    // next.
    TempFolder folder;
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--csv", folder.Write("Values.csv", c.csv)});
    // No option names the ledger: the report has to find Tariffs.csv beside the CSV file by
    // itself.
    if (!c.tariffs.empty()) folder.Write("Tariffs.csv", c.tariffs);
    if (!c.temperatures.empty()) {
      options.insert(
          options.end(),
          {"--temperatures", folder.Write("Temperatures.csv", c.temperatures)});
    }

    ProcessResult table = Report(folder, options);
    // Fatal: output of a failed run could make the readers throw. It ends the whole test, so the
    // later cases do not run then.
    ASSERT_EQ(table.exit_code, 0) << table.err;
    // The notes are compared in this run only; in the CSV and JSON runs the error output just
    // explains a failure.
    EXPECT_EQ(table.err, c.err);
    ExpectRows(FromTable(table.out), c.expected, 0.005);

    options.insert(options.end(), {"--format", "csv"});
    ProcessResult csv = Report(folder, options);
    ASSERT_EQ(csv.exit_code, 0) << csv.err;
    ExpectRows(FromCsv(csv.out), c.expected, 0.005);

    // Replaces the "csv" added above, which must still be the last option at this point.
    options.back() = "json";
    ProcessResult json = Report(folder, options);
    ASSERT_EQ(json.exit_code, 0) << json.err;
    // JSON is held to 1e-9 and not to two decimals, so this run also finds a figure that was
    // rounded too early.
    ExpectRows(FromJson(json.out), c.expected, 1e-9);
  }
}

// The readings end on 16 December 2024, in the middle of a month. With --from 2024-11-01 the
// report has a November, complete up to its reading on the 30th, and a December that is still
// open.
TEST(ReportCliTest, TheOpenPeriodIsMarkedUpToItsLastReading) {
  TempFolder folder;
  const std::string csv =
      folder.Write("Values.csv", Daily("2023-11-30", "2023-12-31", 100, 1) +
                                     Daily("2024-11-30", "2024-12-16", 500, 2));
  // Shared by all cases; the readings of 2023 are there so that --compare has the year before to
  // set beside December.
  const std::vector<std::string> options = {"--csv", csv, "--from",
                                            "2024-11-01"};
  // Within this test the name hides the larger Case above; the later tests do the same with
  // structs of their own.
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* format;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The parts carry the characters around them as anchors: "\n2024-11 " finds the name at the
  // start of a line and followed by a blank, so without a mark, while "\n2024-12*" needs the mark.
  const Case cases[] = {
      {"the table marks December and says so under it",
       {"--compare"},
       "table",
       {"\n2024-11 ", "\n2024-12*",
        "\n* open: up to 2024-12-16, beside the same days a year before\n"},
       {"2024-11*"}},
      {"the JSON says up to which day, of the open period only",
       {"--compare"},
       "json",
       {"{\"period\": \"2024-12\", \"open_until\": \"2024-12-16\", "
        "\"use\": "},
       {"{\"period\": \"2024-11\", \"open_until\""}},
      {"the CSV file keeps the names as they are",
       {"--compare"},
       "csv",
       {"\r\n2024-12;"},
       {"*", "open"}},
      {"without the year before nothing is marked",
       {"--forecast"},
       "table",
       {"\n2024-12 "},
       {"*", "open"}},
      {"nor in the JSON",
       {"--forecast"},
       "json",
       {"{\"period\": \"2024-12\", \"use\": "},
       {"open_until"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = options;
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--format", c.format});
    const ProcessResult result = Report(folder, args);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    for (const std::string& part : c.present) {
      EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n"
                                                          << result.out;
    }
    // An absent part may stand nowhere in the output, so "*" and "open" rule out the mark as well
    // as the line that explains it.
    for (const std::string& part : c.absent) {
      EXPECT_EQ(result.out.find(part), std::string::npos) << part << "\n"
                                                          << result.out;
    }
  }
}

// Two kinds of failure have two statuses: options the program refuses give 2, a file it cannot
// read gives 1. In both nothing goes to the standard output, so a script that redirects it gets no
// half report.
TEST(ReportCliTest, BadInputGivesItsExitStatus) {
  TempFolder folder;
  const std::string csv =
      folder.Write("Values.csv", "2024-03-01;1\r\n2024-03-02;2\r\n");
  struct Case {
    std::vector<std::string> options;
    const char* message;
  };
  // Some of the values are nearly right: 2024-02-30 has the form of a date but is none, "1.234,5"
  // has both separators, "9-1" lacks its zeros, and 02-29 is refused although leap years have that
  // day. A factor of 0 is refused while a price must only not be negative.
  const Case usage_errors[] = {
      {{"--colour"}, "unknown option '--colour'"},
      {{"--url", "http://127.0.0.1/"}, "unknown option '--url'"},
      {{"--quiet"}, "unknown option '--quiet'"},
      {{"--by", "fortnight"}, "--by must be day, week, month, year or bill"},
      {{"--format", "xml"}, "--format must be table, csv or json"},
      {{"--from", "2024-02-30"}, "--from needs a date yyyy-mm-dd"},
      {{"--to", "1.3.2024"}, "--to needs a date yyyy-mm-dd"},
      {{"--from", "2024-03-02", "--to", "2024-03-01"}, "lies after --to"},
      {{"--factor", "abc"}, "--factor needs a number greater than 0"},
      {{"--factor", "0"}, "--factor needs a number greater than 0"},
      {{"--price", "-1"}, "--price needs a number of 0 or more"},
      {{"--price", "1.234,5"}, "--price needs a number of 0 or more"},
      {{"--chart", ""}, "--chart needs a file name"},
      {{"--by"}, "option --by needs a value"},
      {{"--billing-start", "02-29"}, "--billing-start needs a day MM-DD"},
      {{"--billing-start", "13-01"}, "--billing-start needs a day MM-DD"},
      {{"--billing-start", "9-1"}, "--billing-start needs a day MM-DD"},
      {{"--tariffs", ""}, "--tariffs needs a file name"},
  };
  for (const Case& c : usage_errors) {
    // The readings are good and come first, so the option under test is the only thing wrong with
    // the command line.
    std::vector<std::string> options = {"--csv", csv};
    options.insert(options.end(), c.options.begin(), c.options.end());
    ProcessResult result = Report(folder, options);
    // EXPECT and not ASSERT, so that one wrong message does not hide the others. The message is
    // only a part of the error output, which may say more.
    EXPECT_EQ(result.exit_code, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }

  // The CSV file cannot be read: the reader's message with its path, exit 1.
  ProcessResult missing = Report(folder, {"--csv", folder.Path("none.csv")});
  EXPECT_EQ(missing.exit_code, 1);
  // The whole error output: path, colon, message. Unlike the errors about options it has neither
  // the program's name before it nor the hint about --help after it.
  EXPECT_EQ(missing.err,
            folder.Path("none.csv") + ": The specified file was not found.\n");
  EXPECT_EQ(missing.out, "");
}

// The file has a header, a reading of 0,00, which counts as no reading, and a note. That is no
// error: the report succeeds and consists of its totals alone.
TEST(ReportCliTest, AFileWithoutReadingsGivesAnEmptyReport) {
  TempFolder folder;
  const std::string csv =
      folder.Write("Values.csv", "Date;Value\r\n2024-03-01;0,00\r\nnote\r\n");
  ProcessResult json = Report(folder, {"--csv", csv, "--format", "json"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  // The tolerance is 0, as nothing was added up. The expected total has no energy or cost either,
  // so those must be without a value.
  ExpectRows(FromJson(json.out), {{"Total", 0, 0, 0, 0}}, 0);
  ProcessResult table = Report(folder, {"--csv", csv});
  EXPECT_EQ(table.exit_code, 0);
  ExpectRows(FromTable(table.out), {{"Total", 0, 0, 0, 0}}, 0);
}

// Calls RunProcess directly, because Report would name a settings file that is not there. The file
// gives everything the first run needs, so its command line has no --csv.
TEST(ReportCliTest, TakesCsvFileFactorAndPriceFromTheSettingsFile) {
  TempFolder folder;
  const std::string csv =
      folder.Write("Gas.csv", "2024-03-01;100\r\n2024-03-02;102\r\n");
  const std::string ini = folder.Write(
      "config.ini", "[MAIN]\r\nCsvFile=" + csv +
                        "\r\n[REPORT]\r\nFactor=10,5\r\nPrice=0,1\r\n");
  ProcessResult stored = RunProcess(
      TORVALIN_CLI_PATH, {"report", "--config", ini, "--format", "json"});
  ASSERT_EQ(stored.exit_code, 0) << stored.err;
  // The use of 2 times the factor 10.5 is an energy of 21, at 0.1 a cost of 2.1; both numbers are
  // stored with a decimal comma.
  ExpectRows(FromJson(stored.out),
             {{"2024-03", 2, 1, 0, 0, 21, 2.1}, {"Total", 2, 1, 0, 0, 21, 2.1}},
             1e-9);

  // The options win.
  ProcessResult given = RunProcess(
      TORVALIN_CLI_PATH,
      {"report", "--config", ini, "--format", "json", "--price", "1"});
  ASSERT_EQ(given.exit_code, 0) << given.err;
  // Only the price is replaced: the energy of 21 still comes from the stored factor, and at a
  // price of 1 the cost is 21 too.
  ExpectRows(FromJson(given.out),
             {{"2024-03", 2, 1, 0, 0, 21, 21}, {"Total", 2, 1, 0, 0, 21, 21}},
             1e-9);

  // A bad stored value is named with its file.
  folder.Write("config.ini",
               "[MAIN]\r\nCsvFile=" + csv + "\r\n[REPORT]\r\nFactor=ten\r\n");
  ProcessResult bad =
      RunProcess(TORVALIN_CLI_PATH, {"report", "--config", ini});
  EXPECT_EQ(bad.exit_code, 2);
  // Key, section and path must all be in the message, so that the user can find the value among
  // the settings.
  EXPECT_NE(bad.err.find("Factor in section [REPORT] of " + ini),
            std::string::npos)
      << bad.err;
}

// The chart is written beside the normal output, so one run gives both the SVG and the JSON whose
// periods it must show.
TEST(ReportCliTest, WritesTheChartOfTheSamePeriods) {
  TempFolder folder;
  // The "&" in the name has a meaning of its own in XML: the chart has to escape it, and the
  // parsed subtitle must give it back as it was.
  const std::string csv = folder.Write(
      "Values & more.csv",
      "2024-01-31;100\r\n2024-02-29;110\r\n2024-03-31;140\r\n2024-04-02;1\r\n");
  const std::string chart = folder.Path("chart.svg");
  ProcessResult result =
      Report(folder, {"--csv", csv, "--chart", chart, "--format", "json"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string svg = testing::ReadBytes(chart);
  testing::ExpectRenders(svg);
  const testing::ParsedChart parsed = testing::ParseChart(svg);
  const std::vector<Row> rows = FromJson(result.out);
  // The rows end with the total, for which there is no bar: February, March and April are three
  // bars and four rows.
  ASSERT_EQ(parsed.bars.size() + 1, rows.size());
  for (size_t i = 0; i < parsed.bars.size(); ++i) {
    EXPECT_EQ(parsed.bars[i].period, rows[i].period);
  }
  // The reading falls from 140 to 1 on 2 April. April keeps its bar, marked as an anomaly, and
  // adds no use, so the title's total is 10 + 30 = 40.
  EXPECT_TRUE(parsed.bars.back().anomaly) << "the fall in April";
  // The range starts on the day after the first reading, the first day that has a use, and ends
  // with the last reading.
  EXPECT_EQ(parsed.subtitle, "Values & more.csv, 2024-02-01 to 2024-04-02");
  EXPECT_EQ(parsed.title, "Use per month: total 40.00 m³");

  // A chart that cannot be written: the message, exit 1, no file.
  ProcessResult failed = Report(
      folder, {"--csv", csv, "--chart", folder.Path("missing/chart.svg")});
  EXPECT_EQ(failed.exit_code, 1);
  // rfind with position 0 tests whether the text starts with the message; what follows, the path
  // and the cause, is left open.
  EXPECT_EQ(failed.err.rfind("Cannot create file \"", 0), 0u) << failed.err;
  // The report must not create the folder the chart's path lacks.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("missing")));
}

// The readings fall from 910 to 30, which without the events would be an anomaly in March.
// Events.csv says that a new meter began at 0 on 10 March, and it is found beside the CSV file
// without an option.
TEST(ReportCliTest, TheChartMarksTheEventsOfTheEventsFile) {
  TempFolder folder;
  const std::string csv = folder.Write(
      "Values.csv",
      "2024-01-31;900\r\n2024-02-29;910\r\n2024-03-31;30\r\n2024-04-30;50\r\n");
  folder.Write(
      "Events.csv",
      "Date;Event;Value;Note\r\n2024-03-10;meter-change;0;new meter\r\n"
      "2024-04-30;correct;52;\r\n");
  const std::string chart = folder.Path("chart.svg");
  ProcessResult result = Report(folder, {"--csv", csv, "--chart", chart});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string svg = testing::ReadBytes(chart);
  testing::ExpectRenders(svg);
  const testing::ParsedChart parsed = testing::ParseChart(svg);
  ASSERT_EQ(parsed.bars.size(), 3u);  // February to April, no fall
  // With the meter change known, 30 on the new meter is a use and not a fall.
  for (const testing::ChartBar& bar : parsed.bars) EXPECT_FALSE(bar.anomaly);
  ASSERT_EQ(parsed.events.size(), 2u);
  // The value is given two decimals and the note put in brackets; the second event has an empty
  // note and so must have no brackets.
  EXPECT_EQ(parsed.events[0].title,
            "2024-03-10: meter-change 0.00 (new meter)");
  EXPECT_EQ(parsed.events[1].title, "2024-04-30: correct 52.00");
  // The events are in March and April and the bars begin with February, hence the step of one
  // between the two lists.
  for (size_t i = 0; i < 2; ++i) {
    const testing::ChartBar& bar = parsed.bars[i + 1];
    // A chart by month has no place for a single day, so an event's line stands in the middle of
    // its month's bar, to within 0.01.
    EXPECT_NEAR(parsed.events[i].line_x, bar.x + bar.width / 2, 0.01);
  }
}

// A file's name may hold bytes that are no UTF-8 and characters that XML 1.0 forbids, and an SVG
// with either is not well-formed. The report must still read the file and write a chart that can
// be parsed.
TEST(ReportCliTest, TheChartOfAFileWithAnyNameIsWellFormed) {
  // U+FFFD, the replacement character, in UTF-8.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string file_name;
    std::string shown;  // in the chart's subtitle
  };
  // Each byte that is not part of valid UTF-8 becomes one U+FFFD, so an encoded surrogate gives
  // three and an overlong form two. U+FFFE, U+FFFF and the control characters below the blank are
  // valid UTF-8 but not allowed in XML, and are dropped; 0x7F is allowed and stays. The literal is
  // split before "b" because "\xBEb" would be read as one longer hexadecimal number.
  const Case cases[] = {
      {"M\xE4rz \x80.csv", "M" + fffd + "rz " + fffd + ".csv"},
      {"\xED\xA0\x80.csv", fffd + fffd + fffd + ".csv"},
      {"\xC0\xAF.csv", fffd + fffd + ".csv"},
      {"a\xEF\xBF\xBE"
       "b\xEF\xBF\xBF.csv",
       "ab.csv"},
      {"a\x01\x1F\x7F.csv", "a\x7F.csv"},
      {"Gas \xC3\xA4 <&>.csv", "Gas \xC3\xA4 <&>.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TempFolder folder;
    // Readings of the 1st, 2nd and 4th give three days of use, the 3rd by spreading the gap, so
    // the subtitle runs from the 2nd to the 4th.
    const std::string csv = folder.Write(
        c.file_name, "2024-03-01;100\r\n2024-03-02;101\r\n2024-03-04;105\r\n");
    const std::string chart = folder.Path("chart.svg");
    ProcessResult result = Report(folder, {"--csv", csv, "--chart", chart,
                                           "--by", "day", "--format", "json"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string svg = testing::ReadBytes(chart);
    const testing::ParsedChart parsed = testing::ParseChart(svg);
    EXPECT_EQ(parsed.subtitle, c.shown + ", 2024-03-02 to 2024-03-04");
    testing::ExpectRenders(svg);
    const std::vector<Row> rows = FromJson(result.out);
    ASSERT_EQ(parsed.bars.size() + 1, rows.size());
    for (size_t i = 0; i < parsed.bars.size(); ++i) {
      EXPECT_EQ(parsed.bars[i].period, rows[i].period);
    }
  }
}

// Readings on |count| + 1 consecutive days from 2024-01-01: |count| days
// of use.
std::string ConsecutiveDays(int count) {
  std::string csv = "Date;Value\r\n";
  const std::chrono::sys_days first{std::chrono::year(2024) /
                                    std::chrono::January / 1};
  // Up to and including |count|, as the first reading gives no day of use. The values rise by 1 a
  // day from 100.
  for (int i = 0; i <= count; ++i) {
    const std::chrono::year_month_day day{first + std::chrono::days(i)};
    char line[32];
    std::snprintf(line, sizeof(line), "%04d-%02u-%02u;%d\r\n",
                  static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()), 100 + i);
    csv += line;
  }
  return csv;
}

// Tests both sides of the limit: 1000 days are drawn, 1001 are refused before anything is written.
TEST(ReportCliTest, AChartHasAtMostAThousandPeriods) {
  TempFolder folder;
  const std::string chart = folder.Path("chart.svg");
  const std::string thousand = folder.Write("1000.csv", ConsecutiveDays(1000));
  ProcessResult drawn =
      Report(folder, {"--csv", thousand, "--by", "day", "--chart", chart});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  EXPECT_EQ(testing::ParseChart(testing::ReadBytes(chart)).bars.size(), 1000u);
  // The refused runs below are given the same path and must leave no file there, which can be seen
  // only if the chart drawn above is gone.
  std::filesystem::remove(chart);

  struct Case {
    std::string csv;
    std::vector<std::string> options;
    long long periods;
  };
  // The counts are of all periods from first to last, though the file has two readings: 3652059
  // days less the first are 3652058. They touch 521723 ISO weeks, as 1 January of year 1 is a
  // Monday and the last week is cut short. The message must give the exact number.
  const Case too_many[] = {
      {ConsecutiveDays(1001), {"--by", "day"}, 1001},
      // 0001-01-02 to 9999-12-31: every day of the calendar but the first.
      {"0001-01-01;1\r\n9999-12-31;2\r\n", {"--by", "day"}, 3652058},
      {"0001-01-01;1\r\n9999-12-31;2\r\n", {"--by", "week"}, 521723},
      {"0001-01-01;1\r\n9999-12-31;2\r\n", {"--by", "year"}, 9999},
  };
  for (const Case& c : too_many) {
    SCOPED_TRACE(c.periods);
    // Writes over the file of the case before, in the same folder.
    const std::string csv = folder.Write("Values.csv", c.csv);
    std::vector<std::string> options = {"--csv", csv, "--chart", chart};
    options.insert(options.end(), c.options.begin(), c.options.end());
    ProcessResult refused = Report(folder, options);
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_NE(refused.err.find(std::to_string(c.periods) +
                               " periods are too many for a chart: choose a "
                               "longer period or --from/--to\n"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_FALSE(std::filesystem::exists(chart));
  }

  // Without a chart the periods are the user's choice; with --from and
  // --to the chart has room again.
  const std::string csv =
      folder.Write("Values.csv", "0001-01-01;1\r\n9999-12-31;2\r\n");
  ProcessResult years = Report(folder, {"--csv", csv, "--by", "year"});
  EXPECT_EQ(years.exit_code, 0) << years.err;
  // One row for each year and one for the totals: the limit is the chart's and does not hold for
  // the table.
  EXPECT_EQ(FromTable(years.out).size(), 9999u + 1);
  ProcessResult cut =
      Report(folder, {"--csv", csv, "--by", "day", "--from", "2024-01-01",
                      "--to", "2024-03-31", "--chart", chart});
  ASSERT_EQ(cut.exit_code, 0) << cut.err;
  // January to March 2024 have 31 + 29 + 31 = 91 days. The limit thus applies to what --from and
  // --to leave, not to the whole file.
  EXPECT_EQ(testing::ParseChart(testing::ReadBytes(chart)).bars.size(), 91u);
}

// The note is only a hint: the report is still made and ends with 0. It goes to the error output
// in the table and JSON runs alike, and JSON also has it in "notes".
TEST(ReportCliTest, NotesAReadingFarFromTheOthers) {
  TempFolder folder;
  // 90 days of 2024, one of them written with the year 0224.
  std::string csv = ConsecutiveDays(89);
  const size_t typo = csv.find("2024-02-15");
  // Must hold before the replacement, since replace throws for a position of npos.
  ASSERT_NE(typo, std::string::npos);
  // Overwrites the four digits of the year in place, so the line stays where it was in the file
  // while its date is now 1800 years before the others.
  csv.replace(typo, 4, "0224");
  const std::string path = folder.Write("Values.csv", csv);
  const std::string note =
      "0224-02-15: more than a year from the readings around it; a mistyped "
      "year?";
  ProcessResult json = Report(folder, {"--csv", path, "--format", "json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.err, note + "\n");
  const nlohmann::json parsed = nlohmann::json::parse(json.out);
  // The array is compared as a whole, so there must be this one note and no second one for the
  // readings beside it.
  EXPECT_EQ(parsed.at("notes"), nlohmann::json::array({note}));
  ProcessResult table = Report(folder, {"--csv", path});
  EXPECT_EQ(table.exit_code, 0);
  EXPECT_EQ(table.err, note + "\n");

  // Readings once a year or less often are no mistake.
  const std::string yearly = folder.Write(
      "Yearly.csv", "2021-01-10;100\r\n2022-02-01;900\r\n2023-03-01;1700\r\n");
  // These readings are 387 and 393 days apart, each more than a year from its neighbours like the
  // typo above, but here that is how the whole file is kept.
  ProcessResult sparse = Report(folder, {"--csv", yearly, "--format", "json"});
  ASSERT_EQ(sparse.exit_code, 0) << sparse.err;
  EXPECT_EQ(sparse.err, "");
  // Without notes the member is there as an empty array, so a program that reads the report need
  // not ask for it first.
  EXPECT_EQ(nlohmann::json::parse(sparse.out).at("notes"),
            nlohmann::json::array());
}

// A price typed in cents is told in the notes of every format, and a
// ledger dated as spreadsheets date prices the days.
TEST(ReportCliTest, NotesAPriceThatLooksTypedInCents) {
  TempFolder folder;
  const std::string csv =
      folder.Write("Values.csv", "2024-10-01;100\r\n2024-10-03;104\r\n");
  // The date has the day first and the price a decimal comma. 1 October is also the day of the
  // first reading, so both days of use are priced.
  folder.Write("Tariffs.csv", "From;Factor;Price\r\n01.10.2024;10;11,89\r\n");
  const std::string note =
      "tariff from 2024-10-01: 11.89 per kWh: a price in cents?";
  ProcessResult json = Report(folder, {"--csv", csv, "--format", "json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.err, note + "\n");
  const nlohmann::json parsed = nlohmann::json::parse(json.out);
  EXPECT_EQ(parsed.at("notes"), nlohmann::json::array({note}));
  // The price is doubted but used as it stands: a use of 4 times the factor 10 at 11.89 is 475.6.
  EXPECT_DOUBLE_EQ(parsed.at("total").at("cost").get<double>(), 4 * 10 * 11.89);
  for (const char* format : {"table", "csv"}) {
    ProcessResult result = Report(folder, {"--csv", csv, "--format", format});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, note + "\n");
  }
}

#ifdef TORVALIN_TEST_LOCALES
// Built only where the build names a folder of locales. The output is compared as text, since the
// readers above are not made for a decimal comma.
TEST(ReportCliTest, TheCommaLocaleWritesTheComma) {
  // Settings for the child's environment alone. The macro is a string literal, which the compiler
  // joins to "LOCPATH=".
  const std::vector<std::string> comma = {"LC_ALL=de_DE.UTF-8",
                                          "LOCPATH=" TORVALIN_TEST_LOCALES};
  TempFolder folder;
  const std::string csv =
      folder.Write("Values.csv", "2024-03-01;100\r\n2024-03-02;101.5\r\n");
  // The reading 101.5 is written with a point: in the comma's locale it must still be read as
  // 101.5, which makes the use 1,50 and with the factor 2 the energy 3,00.
  ProcessResult table = Report(folder, {"--csv", csv, "--factor", "2"}, comma);
  ASSERT_EQ(table.exit_code, 0) << table.err;
  EXPECT_NE(
      table.out.find("2024-03  1,50     1          0          0    3,00\n"),
      std::string::npos)
      << table.out;
  ProcessResult csv_out =
      Report(folder, {"--csv", csv, "--format", "csv"}, comma);
  EXPECT_EQ(csv_out.out,
            "Period;Use;Days;Estimated;Anomalies\r\n2024-03;1,50;1;0;0\r\n"
            "Total;1,50;1;0;0\r\n");
  // JSON keeps its own number form.
  ProcessResult json =
      Report(folder, {"--csv", csv, "--format", "json"}, comma);
  // A decimal comma would not be valid JSON, so the point has to stay whatever the locale.
  EXPECT_NE(json.out.find("\"use\": 1.5"), std::string::npos) << json.out;
}
#endif

// The costs of the JSON report's periods, by name.
std::vector<std::pair<std::string, double>> Costs(const std::string& out) {
  // For reports in which every period has a price: a cost that is missing or null throws. Where a
  // null is expected, the tests look at the JSON itself.
  std::vector<std::pair<std::string, double>> costs;
  const nlohmann::json json = nlohmann::json::parse(out);
  for (const nlohmann::json& period : json.at("periods")) {
    costs.emplace_back(period.at("period"), period.at("cost").get<double>());
  }
  return costs;
}

// Goes through the places a ledger can come from, each winning over those before it: beside the
// CSV file, the settings file, the option. The files stay in the folder from step to step, so each
// later run also shows that the earlier ledgers are passed over.
TEST(ReportCliTest, TheLedgerComesFromBesideTheCsvFileTheSettingsOrTheOption) {
  TempFolder folder;
  const std::string csv =
      folder.Write("Values.csv", "2024-03-01;100\r\n2024-03-03;104\r\n");
  using CostList = std::vector<std::pair<std::string, double>>;

  // No ledger: as without one, no cost at all.
  ProcessResult none = Report(folder, {"--csv", csv, "--format", "json"});
  ASSERT_EQ(none.exit_code, 0) << none.err;
  EXPECT_FALSE(nlohmann::json::parse(none.out)["total"].contains("cost"));

  folder.Write("Tariffs.csv", "From;Price\r\n2024-01-01;1\r\n");
  ProcessResult beside = Report(folder, {"--csv", csv, "--format", "json"});
  ASSERT_EQ(beside.exit_code, 0) << beside.err;
  // The use of 4 at a price of 1. The pairs are compared exactly, which works because these costs
  // have no rounding in binary.
  EXPECT_EQ(Costs(beside.out), (CostList{{"2024-03", 4.0}}));

  // Has another name than Tariffs.csv, so only the setting can lead to it; its prices differ from
  // those of the ledger beside the CSV file, which is still there.
  const std::string stored =
      folder.Write("Stored.csv", "From;Price;PerDay\n2024-03-02;2;1\n");
  const std::string ini =
      folder.Write("config.ini", "[REPORT]\r\nTariffs=" + stored + "\r\n");
  ProcessResult from_settings =
      RunProcess(TORVALIN_CLI_PATH, {"report", "--config", ini, "--csv", csv,
                                     "--format", "json", "--by", "day"});
  // Each day costs its use of 2 at the price of 2 and the daily charge of 1, so 5; from the ledger
  // beside the file it would be 2.
  ASSERT_EQ(from_settings.exit_code, 0) << from_settings.err;
  // 03-02, its first day, and 03-03 use 2 each.
  EXPECT_EQ(Costs(from_settings.out), (CostList{{"2024-03-02", 2 * 2 + 1.0},
                                                {"2024-03-03", 2 * 2 + 1.0}}));

  const std::string option =
      folder.Write("Option.csv", "From;Factor;Price\n2024-03-03;10;0,1\n");
  ProcessResult from_option = RunProcess(
      TORVALIN_CLI_PATH, {"report", "--config", ini, "--csv", csv, "--format",
                          "json", "--by", "day", "--tariffs", option});
  ASSERT_EQ(from_option.exit_code, 0) << from_option.err;
  const nlohmann::json json = nlohmann::json::parse(from_option.out);
  // 2 March lies before the ledger's only row, so it has a cost member that is null, not 0 and not
  // left out. The note counts that day, in the singular.
  EXPECT_TRUE(json["periods"][0]["cost"].is_null());
  EXPECT_DOUBLE_EQ(json["periods"][1]["cost"].get<double>(), 2 * 10 * 0.1);
  EXPECT_EQ(
      json["notes"],
      nlohmann::json({"no tariff before 2024-03-03: 1 day without cost"}));
  EXPECT_EQ(from_option.err,
            "no tariff before 2024-03-03: 1 day without cost\n");

  // The settings file's factor and price fill in only the columns a ledger
  // lacks: Stored.csv has a price, Option.csv a factor and a price.
  const std::string with_amounts =
      folder.Write("amounts.ini", "[REPORT]\r\nTariffs=" + stored +
                                      "\r\nFactor=3\r\nPrice=9\r\n");
  ProcessResult filled = RunProcess(
      TORVALIN_CLI_PATH, {"report", "--config", with_amounts, "--csv", csv,
                          "--format", "json", "--by", "day"});
  ASSERT_EQ(filled.exit_code, 0) << filled.err;
  // Energy 2 × 3 from the settings, at the ledger's price of 2.
  EXPECT_EQ(Costs(filled.out), (CostList{{"2024-03-02", 2 * 3 * 2 + 1.0},
                                         {"2024-03-03", 2 * 3 * 2 + 1.0}}));
  ProcessResult what_if = RunProcess(
      TORVALIN_CLI_PATH, {"report", "--config", with_amounts, "--csv", csv,
                          "--format", "json", "--by", "day", "--price", "1"});
  // --price takes the place of the ledger's price too, where the stored price of 9 did not. The
  // factor of 3 and the daily charge of 1 stay, so a day costs 2 × 3 × 1 + 1 = 7.
  EXPECT_EQ(Costs(what_if.out), (CostList{{"2024-03-02", 2 * 3 * 1 + 1.0},
                                          {"2024-03-03", 2 * 3 * 1 + 1.0}}));

  // A ledger the user names must be there.
  ProcessResult missing =
      Report(folder, {"--csv", csv, "--tariffs", folder.Path("none.csv")});
  // A ledger that is merely looked for beside the CSV file may be absent, as in the first step;
  // one that is named and missing ends the report with 1.
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err,
            folder.Path("none.csv") + ": The specified file was not found.\n");
}

// Here the temperatures and the heating limit come from the settings file and not from options,
// and the columns have to appear in all three formats.
TEST(ReportCliTest, TemperaturesAddTheDegreeDaysInEveryFormat) {
  TempFolder folder;
  const std::string csv =
      folder.Write("Values.csv", "2024-03-01;100\r\n2024-03-03;104\r\n");
  const std::string temperatures = folder.Write(
      "Weather.csv", "Date;Temperature\n2024-03-02;5\n2024-03-03;11,5\n");
  const std::string ini =
      folder.Write("config.ini", "[REPORT]\r\nTemperatures=" + temperatures +
                                     "\r\nHeatingLimit=16\r\n");
  // Ends with "--format" on purpose: each copy below adds only the format's name.
  const std::vector<std::string> args = {"report", "--config", ini,
                                         "--csv",  csv,        "--format"};
  std::vector<std::string> json_args = args;
  json_args.push_back("json");
  ProcessResult json = RunProcess(TORVALIN_CLI_PATH, json_args);
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const nlohmann::json march = nlohmann::json::parse(json.out)["periods"][0];
  // A day adds what its temperature lies below the limit of 16: 16 - 5 = 11 and 16 - 11.5 = 4.5,
  // together 15.5.
  EXPECT_DOUBLE_EQ(march.at("degree_days").get<double>(), 11 + 4.5);
  EXPECT_DOUBLE_EQ(march.at("use_per_degree_day").get<double>(), 4 / 15.5);
  // The count is given even when it is 0, so a reader can tell that no day was left out of the
  // degree days.
  EXPECT_EQ(march.at("no_temperature"), 0);

  std::vector<std::string> csv_args = args;
  csv_args.push_back("csv");
  // The locale is fixed because the check below contains decimal points; with a comma in the
  // tester's own locale it would fail. The 0.26 is 4 / 15.5 on two decimals.
  ProcessResult csv_out = RunProcess(TORVALIN_CLI_PATH, csv_args, "",
                                     {"LC_ALL=C.UTF-8", "LANG=C.UTF-8"});
  ASSERT_EQ(csv_out.exit_code, 0) << csv_out.err;
  EXPECT_NE(csv_out.out.find(
                "Period;Use;Days;Estimated;Anomalies;DegreeDays;"
                "UsePerDegreeDay;NoTemperature\r\n2024-03;4.00;2;2;0;15.50;"
                "0.26;0\r\n"),
            std::string::npos)
      << csv_out.out;

  std::vector<std::string> table_args = args;
  table_args.push_back("table");
  ProcessResult table = RunProcess(TORVALIN_CLI_PATH, table_args);
  ASSERT_EQ(table.exit_code, 0) << table.err;
  EXPECT_NE(table.out.find("DegreeDays  UsePerDegreeDay  NoTemperature"),
            std::string::npos)
      << table.out;
}

TEST(ReportCliTest, ABadLedgerRowIsExitTwoNamingItsPlaceAndWritesNothing) {
  TempFolder folder;
  const std::string csv =
      folder.Write("Values.csv", "2024-03-01;100\r\n2024-03-03;104\r\n");
  // ledger holds the contents of the file under test, for the temperature cases those of the
  // weather file.
  struct Case {
    const char* ledger;
    const char* place;
  };
  // Each row breaks one rule: a number that is none, negative or too large, a day the calendar
  // lacks, a month by name, an unknown column, and the same From twice, which is reported at the
  // second row and points back to the first.
  const Case cases[] = {
      {"From;Price\r\n2024-01-01;abc\r\n", ":2:2: 'abc' is not a number"},
      {"From;Price\r\n2024-01-01;-0,1\r\n", ":2:2: '-0,1' is negative"},
      {"From;Price\r\n2024-02-30;1\r\n", ":2:1: '2024-02-30' is not a date"},
      {"From;Prize\r\n", ":1:2: unknown column 'Prize'"},
      {"From;Price\r\n2024-01-01;1\r\n2024-01-01;2\r\n",
       ":3:1: 2024-01-01 is the From of line 2 too"},
      {"From;Price\r\n2024-01-01;1e308\r\n",
       ":2:2: '1e308' is more than 1000000"},
      {"From;Price\r\n31.09.2024;1\r\n", ":2:1: '31.09.2024' is not a date"},
      {"From;Price\r\nOkt 2024;0,12\r\n", ":2:1: 'Okt 2024' is not a date"},
  };
  const Case temperature_cases[] = {
      {"Date;Temperature\n2024-03-02;warm\n", ":2:2: 'warm' is not a number"},
      {"Date;Temperature\n2024-13-02;1\n", ":2:1: '2024-13-02' is not a date"},
      {"Date\n", ":1: no column Temperature"},
      {"Date;Temperature\n2024-03-02;-300\n", ":2:2: '-300' is less than -90"},
      {"Date;Temperature\n2024-09-01 00:00;1\n",
       ":2:1: '2024-09-01 00:00' is not a date"},
  };
  // These must run before the ledger cases: those write a bad Tariffs.csv into the same folder,
  // which the report finds by itself and would complain about instead.
  for (const Case& c : temperature_cases) {
    SCOPED_TRACE(c.ledger);
    const std::string weather = folder.Write("Weather.csv", c.ledger);
    const std::string chart = folder.Path("chart.svg");
    ProcessResult result = Report(
        folder, {"--csv", csv, "--temperatures", weather, "--chart", chart});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, weather + c.place + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(std::filesystem::exists(chart));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ledger);
    const std::string ledger = folder.Write("Tariffs.csv", c.ledger);
    const std::string chart = folder.Path("chart.svg");
    // A bad ledger is found before the format matters, so all three must fail in the same way.
    for (const char* format : {"table", "csv", "json"}) {
      ProcessResult result =
          Report(folder, {"--csv", csv, "--format", format, "--chart", chart});
      EXPECT_EQ(result.exit_code, 2);
      EXPECT_EQ(result.err, ledger + c.place + "\n");
      EXPECT_EQ(result.out, "");
      EXPECT_FALSE(std::filesystem::exists(chart));
    }
  }
}

// A number no meter, price or weather has made "INF" of the report's
// figures, in any file the report reads and in the settings file alike.
TEST(ReportCliTest, ANumberNoMeterPriceOrWeatherHasIsExitTwoNamingItsPlace) {
  TempFolder folder;
  const std::string good =
      folder.Write("Good.csv", "2024-03-01;100\r\n2024-03-03;104\r\n");
  const std::string huge = folder.Write(
      "Huge.csv", "2024-03-01;100\r\n2024-03-02;1E308\r\n2024-03-03;104\r\n");
  ProcessResult reading = Report(folder, {"--csv", huge, "--format", "json"});
  EXPECT_EQ(reading.exit_code, 2);
  // Readings may go up to 1000000000000, a million times the limit for prices and factors.
  EXPECT_EQ(reading.err, huge + ":2:2: '1E308' is more than 1000000000000\n");
  EXPECT_EQ(reading.out, "");

  const std::string events = folder.Write(
      "Events.csv", "Date;Event;Value\r\n2024-03-02;correct;1e308\r\n");
  ProcessResult event = Report(folder, {"--csv", good, "--events", events});
  EXPECT_EQ(event.exit_code, 2);
  // An event's value has the limit of a reading; its column is the third.
  EXPECT_EQ(event.err, events + ":2:3: '1e308' is more than 1000000000000\n");
  EXPECT_EQ(event.out, "");

  ProcessResult price = Report(folder, {"--csv", good, "--price", "1e308"});
  EXPECT_EQ(price.exit_code, 2);
  // A bad option has no line or column: the message has the program's name before it and the hint
  // about --help after it, and is compared in full.
  EXPECT_EQ(price.err,
            "torvalin-cli: option --price needs a number of at most 1000000, "
            "not '1e308'\nTry 'torvalin-cli report --help'.\n");

  struct Setting {
    const char* line;
    std::string message;  // after "torvalin-cli: "
  };
  // The path is needed before the file is there, since the expected messages contain it; the loop
  // writes a new file to it for every setting.
  const std::string ini = folder.Path("config.ini");
  // 1e309 is beyond what a double can hold, yet it must give the same kind of message as 1e308.
  // The heating limit has a bound at each end.
  const Setting settings[] = {
      {"Factor=1e308", "Factor in section [REPORT] of " + ini +
                           " needs a number of at most 1000000, not '1e308'"},
      {"Price=1e309", "Price in section [REPORT] of " + ini +
                          " needs a number of at most 1000000, not '1e309'"},
      {"HeatingLimit=-300", "HeatingLimit in section [REPORT] of " + ini +
                                " needs a number of degrees from -90 to 60, "
                                "not '-300'"},
  };
  for (const Setting& setting : settings) {
    SCOPED_TRACE(setting.line);
    folder.Write("config.ini", "[MAIN]\r\nCsvFile=" + good +
                                   "\r\n[REPORT]\r\n" + setting.line + "\r\n");
    ProcessResult result =
        RunProcess(TORVALIN_CLI_PATH, {"report", "--config", ini});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "torvalin-cli: " + setting.message +
                              "\nTry 'torvalin-cli report --help'.\n");
    EXPECT_EQ(result.out, "");
  }
}

// The units come from the settings file: the table names them under its
// totals, the JSON in "units"; the CSV header stays as it always was. A
// currency that is no ISO 4217 code, or an empty unit, ends the report.
TEST(ReportCliTest, TheUnitAndTheCurrencyOfTheSettingsFileNameTheFigures) {
  TempFolder folder;
  const std::string csv =
      folder.Write("Values.csv", "2024-03-01;100\r\n2024-03-03;104\r\n");
  const std::string ini = folder.Path("config.ini");
  struct Case {
    const char* keys;
    const char* line;
    const char* use;
    const char* currency;
  };
  // Without keys the units are m³ and EUR; the second case replaces both. The energy is in kWh
  // either way.
  const Case cases[] = {
      {"", "Use in m³, energy in kWh, cost in EUR.", "m³", "EUR"},
      {"Unit=ft³\r\nCurrency=GBP\r\n",
       "Use in ft³, energy in kWh, cost in GBP.", "ft³", "GBP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The keys go last, so that they still belong to the section [REPORT].
    folder.Write("config.ini", "[MAIN]\r\nCsvFile=" + csv +
                                   "\r\n[REPORT]\r\nFactor=10\r\n"
                                   "Price=0,1\r\n" +
                                   c.keys);
    ProcessResult table =
        RunProcess(TORVALIN_CLI_PATH, {"report", "--config", ini});
    ASSERT_EQ(table.exit_code, 0) << table.err;
    // The line right under the totals' line.
    const std::size_t total = table.out.rfind("\nTotal ");
    ASSERT_NE(total, std::string::npos) << table.out;
    // Everything after the totals' line, which the search finds by the line's own end, must be
    // exactly this line, with nothing behind it.
    EXPECT_EQ(table.out.substr(table.out.find('\n', total + 1) + 1),
              std::string(c.line) + "\n");
    ProcessResult json = RunProcess(
        TORVALIN_CLI_PATH, {"report", "--config", ini, "--format", "json"});
    ASSERT_EQ(json.exit_code, 0) << json.err;
    const nlohmann::json units = nlohmann::json::parse(json.out)["units"];
    // Compares the whole object, so a member too many fails as well.
    EXPECT_EQ(units, nlohmann::json({{"use", c.use},
                                     {"energy", "kWh"},
                                     {"currency", c.currency}}));
    ProcessResult spreadsheet = RunProcess(
        TORVALIN_CLI_PATH, {"report", "--config", ini, "--format", "csv"});
    ASSERT_EQ(spreadsheet.exit_code, 0) << spreadsheet.err;
    EXPECT_TRUE(spreadsheet.out.starts_with(
        "Period;Use;Days;Estimated;Anomalies;Energy;Cost\r\n2024-03;"))
        << spreadsheet.out;
    // The CSV file names no unit in its header or elsewhere, so programs that look its columns up
    // by name are not disturbed by the settings.
    EXPECT_EQ(spreadsheet.out.find(c.use), std::string::npos);
  }

  struct Refused {
    const char* key;
    std::string message;  // after "torvalin-cli: "
  };
  // Lower case and four letters are both refused, not corrected. "Unit=" is not the same as
  // leaving the key out: without the key the unit is m³, with an empty value the report ends.
  const Refused refused[] = {
      {"Currency=eur", "Currency in section [REPORT] of " + ini +
                           " needs a currency's code of three letters A-Z "
                           "such as EUR, not 'eur'"},
      {"Currency=EURO", "Currency in section [REPORT] of " + ini +
                            " needs a currency's code of three letters A-Z "
                            "such as EUR, not 'EURO'"},
      {"Unit=", "Unit in section [REPORT] of " + ini +
                    " needs a unit such as m³, not ''"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.key);
    folder.Write("config.ini", "[MAIN]\r\nCsvFile=" + csv + "\r\n[REPORT]\r\n" +
                                   r.key + "\r\n");
    ProcessResult result =
        RunProcess(TORVALIN_CLI_PATH, {"report", "--config", ini});
    EXPECT_EQ(result.exit_code, 2);
    // Compared in full, so the refused value must appear in the quotes exactly as stored, and be
    // empty for the unit.
    EXPECT_EQ(result.err, "torvalin-cli: " + r.message +
                              "\nTry 'torvalin-cli report --help'.\n");
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace torvalin
