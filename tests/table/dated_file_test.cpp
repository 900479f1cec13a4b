/*
 * Tests the reader base for dated files through a small reader of its own, whose columns come from
 * a layout. LoadSample builds a SampleReader, lets ReadDatedFile feed it the header and the rows,
 * and then calls Finish, which makes the checks that need the whole file and returns the rows. A
 * fault ends the load with an exception, and the tables of bad files give the message, line and
 * column expected of it. The remaining tests cover what is read without a fault: notes, byte-order
 * marks and the line numbers kept with the rows.
 */
#include "table/dated_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/dated_file_fixture.h"
#include "table/value_bounds.h"

namespace torvalin {
namespace {

// The columns of a dated file of the tests' own: its date column and the
// others, each a number within its bounds or, without bounds, a text that
// the reader passes over. Shaped as the tariffs, the temperatures and the
// events are, so each case reads as the file it was found in.
struct SampleColumn {
  std::string_view name;
  // Null is what ReadRow tests for to leave a cell unread, so a text column's entry in
  // SampleRow::numbers stays empty.
  const ValueBounds* bounds = nullptr;  // none: a text column
};

// The order of |columns| is only an index for the numbers; a file may have its columns in another
// order or leave some out.
struct SampleLayout {
  std::string_view date;
  std::vector<SampleColumn> columns;
};

const SampleLayout kTariffs = {"From",
                               {{"Price", &kAmountBounds},
                                {"Factor", &kAmountBounds},
                                {"PerDay", &kAmountBounds},
                                {"Instalment", &kAmountBounds}}};
const SampleLayout kTemperatures = {"Date",
                                    {{"Temperature", &kTemperatureBounds}}};
const SampleLayout kEvents = {
    "Date", {{"Event"}, {"Value", &kMeterReadingBounds}, {"Note"}}};

// A row of a sample file: its day, its line and its numbers by the
// layout's columns.
struct SampleRow {
  Day day{};
  int line = 0;
  // One entry for each column of the layout, whether the file has it or not. A row of kTariffs
  // with only a Price of 1 holds {1, none, none, none}.
  std::vector<std::optional<double>> numbers;
};

// The smallest reader the base allows: the header by the layout's names, a
// row whose date cell is no date a note, each number cell within its
// bounds, one row a day.
class SampleReader : public DatedFileReader {
 public:
  // Gives each name the number that ReadColumnNames is to hand back for it: the date gets
  // kDateField, the others their index in the layout. The layout is kept by reference and must
  // outlive the reader; the ones used here are constants of the file.
  SampleReader(std::string file, const SampleLayout& layout)
      : DatedFileReader(std::move(file)), layout_(layout) {
    names_.push_back({layout_.date, kDateField});
    for (size_t i = 0; i < layout_.columns.size(); ++i) {
      names_.push_back({layout_.columns[i].name, static_cast<int>(i)});
    }
  }

  // To be called once ReadDatedFile is through. RequireHeader comes first, so that a file without
  // any line fails for its date column; the search for a repeated day needs the rows complete,
  // with the line each one stood in.
  std::vector<SampleRow> Finish() const {
    RequireHeader(layout_.date);
    std::vector<DatedLine> days;
    for (const SampleRow& row : rows_) days.push_back({row.day, row.line});
    RefuseTwoRowsOfOneDay(days, layout_.date, date_column_);
    return rows_;
  }

 private:
  // Below zero, so it can be no column's index, and ReadRow's test for negative fields passes over
  // the date cell, which it has read already.
  static constexpr int kDateField = -2;

  void ReadHeader(std::string_view line) override {
    fields_ = ReadColumnNames(line, names_);
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i] == kDateField) date_column_ = i;
    }
    if (date_column_ == fields_.size()) {
      Fail(0, "no column " + std::string(layout_.date));
    }
  }

  void ReadRow(std::string_view line) override {
    const std::vector<std::string_view> cells = SplitCells(line);
    // A line may have fewer cells than the header, even too few to reach the date; it is then
    // passed over like a note.
    if (date_column_ >= cells.size()) return;
    // No day means a note, and the row is dropped. A text that looks like a date and is none does
    // not come back from here: it ends the load.
    const std::optional<Day> day =
        ReadDayCell(TrimBlanks(cells[date_column_]), date_column_);
    if (!day) return;
    SampleRow row{
        .day = *day,
        .line = this->line(),
        .numbers = std::vector<std::optional<double>>(layout_.columns.size())};
    // Bounded by both lengths: a short row leaves its last numbers empty, and cells beyond the
    // header have no field to go to.
    for (size_t i = 0; i < cells.size() && i < fields_.size(); ++i) {
      const std::string_view text = TrimBlanks(cells[i]);
      // An empty cell is no fault; its number just stays empty.
      if (fields_[i] < 0 || text.empty()) continue;
      const size_t field = static_cast<size_t>(fields_[i]);
      if (const ValueBounds* bounds = layout_.columns[field].bounds) {
        // ReadNumberCell takes the column as the message shows it, counted from 1, while i counts
        // from 0.
        row.numbers[field] =
            ReadNumberCell(text, static_cast<int>(i) + 1, *bounds);
      }
    }
    rows_.push_back(std::move(row));
  }

  const SampleLayout& layout_;
  std::vector<ColumnName> names_;
  // For each column of the file, the number its name has in names_. The header "Price;From" under
  // kTariffs gives 0 and kDateField.
  std::vector<int> fields_;
  size_t date_column_ = 0;
  // In the order of the file, which is not that of the days; Finish relies on the line stored with
  // each row to name the earlier one.
  std::vector<SampleRow> rows_;
};

std::vector<SampleRow> LoadSample(const std::string& path,
                                  const SampleLayout& layout) {
  // The path goes in twice: the reader gets it for its base class, ReadDatedFile to open the file.
  SampleReader reader(path, layout);
  ReadDatedFile(path, reader);
  return reader.Finish();
}

class DatedFileReaderTest : public DatedFileTest {
 protected:
  // A file that is no good one in the shape of |layout|.
  struct BadSample {
    const SampleLayout* layout;
    BadFile file;
  };

  // Passes the files on one at a time, since each brings its own layout to the load. The lambda
  // holds |sample| by reference, which is sound because it is used only within this turn of the
  // loop.
  void ExpectBadSamples(std::span<const BadSample> samples) {
    for (const BadSample& sample : samples) {
      SCOPED_TRACE(sample.layout->date);
      const BadFile files[] = {sample.file};
      ExpectBadFiles(files, [&sample](const std::string& path) {
        LoadSample(path, *sample.layout);
      });
    }
  }
};

// Digits and date separators alone are meant as a date; they were skipped
// as a note, and the row with them.
TEST_F(DatedFileReaderTest, ADateThatLooksLikeADateAndIsNoneNamesItsPlace) {
  // Each bad file gives its text, the end of the message, the line and the column, both counted
  // from 1. With "Price;From" the date is the second cell, so '99999-01-01' in the first row is
  // reported at 2:2.
  const BadSample cases[] = {
      {&kTariffs,
       {"From;Price\n01.09.2024;0,1\n", ":2:1: '01.09.2024' is not a date", 2,
        1}},
      {&kTariffs,
       {"From;Price\n2024-09-01 00:00;0,1\n",
        ":2:1: '2024-09-01 00:00' is not a date", 2, 1}},
      {&kTariffs,
       {"Price;From\n0,1;99999-01-01\n", ":2:2: '99999-01-01' is not a date", 2,
        2}},
      {&kTariffs,
       {"From;Price\n2024/09/01;0,1\n", ":2:1: '2024/09/01' is not a date", 2,
        1}},
      {&kTariffs,
       {"From;Price\n2024;0,1\n", ":2:1: '2024' is not a date", 2, 1}},
      {&kTemperatures,
       {"Date;Temperature\n01.09.2024;1\n", ":2:1: '01.09.2024' is not a date",
        2, 1}},
      {&kTemperatures,
       {"Date;Temperature\n2024-09-01 00:00;1\n",
        ":2:1: '2024-09-01 00:00' is not a date", 2, 1}},
      {&kTemperatures,
       {"Temperature;Date\n1;99999-01-01\n",
        ":2:2: '99999-01-01' is not a date", 2, 2}},
      {&kEvents,
       {"Date;Event\n01.09.2024;ignore\n", ":2:1: '01.09.2024' is not a date",
        2, 1}},
      {&kEvents,
       {"Date;Event\n2024-09-01 00:00;ignore\n",
        ":2:1: '2024-09-01 00:00' is not a date", 2, 1}},
      {&kEvents,
       {"Event;Date\nignore;99999-01-01\n", ":2:2: '99999-01-01' is not a date",
        2, 2}},
      // A text like one that is no day of the calendar.
      {&kTariffs,
       {"From;Price\n2024-01-01;0,1\n2024-02-30;0,1\n",
        ":3:1: '2024-02-30' is not a date", 3, 1}},
      {&kTariffs,
       {"From;Price\n0000-01-01;0,1\n", ":2:1: '0000-01-01' is not a date", 2,
        1}},
      {&kTemperatures,
       {"Date;Temperature\n2024-01-01;1\n2024-02-30;1\n",
        ":3:1: '2024-02-30' is not a date", 3, 1}},
      {&kTemperatures,
       {"Temperature;Date\n1;0000-01-01\n", ":2:2: '0000-01-01' is not a date",
        2, 2}},
      {&kEvents,
       {"Date;Event;Value\n2024-02-30;ignore;\n",
        ":2:1: '2024-02-30' is not a date", 2, 1}},
  };
  ExpectBadSamples(cases);

  // Words alone stay a note.
  const std::vector<SampleRow> rows = LoadSample(
      Write("Date;Event\nread on the 1st of May;ignore\n2024-03-01;ignore\n"),
      kEvents);
  // The note is dropped but still counts as a line: the header is 1, the note 2 and the row 3. The
  // size is asserted because rows[0] is read next.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].day, D("2024-03-01"));
  EXPECT_EQ(rows[0].line, 3);
}

// A cell that should hold a number, and a header: the file, line and
// column at fault.
TEST_F(DatedFileReaderTest, ABadCellOrHeaderNamesLineAndColumn) {
  const BadSample cases[] = {
      {&kTariffs,
       {"From;Price;Factor\n2024-01-01;0,1;10\n\n2024-02-01;0,2;abc\n",
        ":4:3: 'abc' is not a number", 4, 3}},
      {&kTariffs,
       {"Price;From\r\n1;2024-01-01\r\n2,5.0;2024-02-01\r\n",
        ":3:1: '2,5.0' is not a number", 3, 1}},
      {&kTariffs,
       {"From;Price\n2024-01-01;-0,1\n", ":2:2: '-0,1' is negative", 2, 2}},
      {&kTariffs,
       {"From;PerDay;Instalment\n2024-01-01;0,4;-80\n",
        ":2:3: '-80' is negative", 2, 3}},
      {&kTariffs, {"", ":1: no column From", 1, 0}},
      {&kTariffs, {"From;Prise\n", ":1:2: unknown column 'Prise'", 1, 2}},
      {&kTariffs,
       {"From;price;PRICE\n", ":1:3: column Price named twice", 1, 3}},
      {&kTariffs, {"from;FROM\n", ":1:2: column From named twice", 1, 2}},
      {&kTemperatures,
       {"Date;Temperature\n2024-01-01;1\n\n2024-01-02;abc\n",
        ":4:2: 'abc' is not a number", 4, 2}},
      {&kTemperatures,
       {"Temperature;Date\r\n1;2024-01-01\r\n2,5.0;2024-01-02\r\n",
        ":3:1: '2,5.0' is not a number", 3, 1}},
      {&kTemperatures,
       {"Date;Temperature\n2024-01-01;nan\n", ":2:2: 'nan' is not a number", 2,
        2}},
      {&kTemperatures,
       {"Date;Temperature\n2024-01-01;4 °C\n", ":2:2: '4 °C' is not a number",
        2, 2}},
      {&kTemperatures, {"", ":1: no column Date", 1, 0}},
      {&kTemperatures, {"Date;Temp\n", ":1:2: unknown column 'Temp'", 1, 2}},
      {&kTemperatures,
       {"Date;Temperature;Humidity\n", ":1:3: unknown column 'Humidity'", 1,
        3}},
      {&kTemperatures,
       {"date;Temperature;DATE\n", ":1:3: column Date named twice", 1, 3}},
      {&kTemperatures,
       {"Temperature;Date;temperature\n",
        ":1:3: column Temperature named twice", 1, 3}},
      {&kEvents,
       {"Date;Event;Value\n2024-03-01;correct;5x\n",
        ":2:3: '5x' is not a number", 2, 3}},
      {&kEvents,
       {"Date;Event;Value\n2024-03-01;correct;-5\n", ":2:3: '-5' is negative",
        2, 3}},
      {&kEvents,
       {"Date;Event;Comment\n", ":1:3: unknown column 'Comment'", 1, 3}},
      {&kEvents,
       {"Date;Event;event\n", ":1:3: column Event named twice", 1, 3}},
      {&kEvents, {"", ":1: no column Date", 1, 0}},
  };
  ExpectBadSamples(cases);
}

TEST_F(DatedFileReaderTest, TwoRowsWithOneDateNameBothLines) {
  const BadSample cases[] = {
      {&kTariffs,
       {"From;Price\n2024-03-01;1\n2024-01-01;2\n2024-03-01;3\n",
        ":4:1: 2024-03-01 is the From of line 2 too", 4, 1}},
      // The repeat earliest in the file is named, whatever its day.
      {&kTariffs,
       {"Price;From\n1;2024-03-01\n2;2024-01-01\nnote\n3;2024-01-01\n"
        "4;2024-03-01\n",
        ":5:2: 2024-01-01 is the From of line 3 too", 5, 2}},
      {&kTariffs,
       {"From\n2024-01-01\n2024-01-01\n2024-01-01\n",
        ":3:1: 2024-01-01 is the From of line 2 too", 3, 1}},
      {&kTemperatures,
       {"Date;Temperature\n2024-03-01;1\n2024-01-01;2\n2024-03-01;3\n",
        ":4:1: 2024-03-01 is the Date of line 2 too", 4, 1}},
      {&kTemperatures,
       {"Temperature;Date\n1;2024-03-01\n2;2024-01-01\nnote\n3;2024-01-01\n"
        "4;2024-03-01\n",
        ":5:2: 2024-01-01 is the Date of line 3 too", 5, 2}},
      {&kEvents,
       {"Date;Event\n2024-03-01;ignore\nnote\n2024-03-01;IGNORE\n",
        ":4:1: 2024-03-01 is the Date of line 2 too", 4, 1}},
  };
  ExpectBadSamples(cases);
}

// "cat a.csv b.csv" puts each file's byte-order mark at a line's start; the
// row behind one was skipped as a note.
TEST_F(DatedFileReaderTest, AByteOrderMarkAtALinesStartIsNothing) {
  struct Expected {
    const char* day;
    std::vector<std::optional<double>> numbers;
    int line;
  };
  struct Case {
    const SampleLayout* layout;
    std::string text;
    std::vector<Expected> rows;
  };
  const std::optional<double> none;
  const Case cases[] = {
      {&kTariffs,
       "\xEF\xBB\xBF"
       "From;Price\r\n2025-01-01;1\r\n"
       "\xEF\xBB\xBF"
       "2026-01-01;2\r\n"
       "\xEF\xBB\xBF"
       "From;Price\r\n2027-01-01;3\r\n",
       {{"2025-01-01", {1, none, none, none}, 2},
        {"2026-01-01", {2, none, none, none}, 3},
        {"2027-01-01", {3, none, none, none}, 5}}},
      {&kTemperatures,
       "\xEF\xBB\xBF"
       "Date;Temperature\n2024-01-01;1\n"
       "\xEF\xBB\xBF"
       "2024-01-02;2\n",
       {{"2024-01-01", {1}, 2}, {"2024-01-02", {2}, 3}}},
      {&kEvents,
       "\xEF\xBB\xBF"
       "Date;Event;Value\n2024-03-01;ignore;\n"
       "\xEF\xBB\xBF"
       "2024-03-05;correct;105\n",
       {{"2024-03-01", {none, none, none}, 2},
        {"2024-03-05", {none, 105, none}, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<SampleRow> rows = LoadSample(Write(c.text), *c.layout);
    // Asserted, not just expected: the loop uses one index for both lists and would run past the
    // end of the shorter.
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rows[i].day, D(c.rows[i].day));
      // Compares the empty entries as well, so a number that landed in the wrong column fails
      // here.
      EXPECT_EQ(rows[i].numbers, c.rows[i].numbers);
      EXPECT_EQ(rows[i].line, c.rows[i].line);
    }
  }
}

// Any layout would do, as the load fails before a header is read.
TEST_F(DatedFileReaderTest, AMissingFileFailsAsTheCsvFileDoes) {
  ExpectAMissingFileFails(
      [](const std::string& path) { LoadSample(path, kTariffs); });
}

}  // namespace
}  // namespace torvalin
