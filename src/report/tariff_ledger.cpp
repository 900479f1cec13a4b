/*
 * Builds a day-ordered ledger from dated rows and finds the tariff holding on a given day.
 * ReadHeader maps each column to a field and must come before ReadRow, which stores only the cells
 * a row fills. Finish then sorts the rows and carries earlier values into the empty cells, so the
 * lines may come in any order. TariffNotes walks the finished ledger and remarks on figures that
 * look typed in the wrong unit.
 */
#include "report/tariff_ledger.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "text/decimal_number.h"

namespace torvalin {

TariffLedger::TariffLedger(std::vector<Tariff> rows, TariffColumns columns)
    : rows_(std::move(rows)), columns_(columns) {
  std::stable_sort(
      rows_.begin(), rows_.end(),
      [](const Tariff& a, const Tariff& b) { return a.from < b.from; });
  const auto same_day = [](const Tariff& a, const Tariff& b) {
    return a.from == b.from;
  };
  // Comparing neighbours finds every duplicate only because the sort has put equal days side by
  // side.
  if (std::adjacent_find(rows_.begin(), rows_.end(), same_day) != rows_.end()) {
    throw std::invalid_argument("two tariff rows with one From");
  }
}

// Finds the first row that starts after the day and steps back one. With rows from 2024-01-01 and
// 2024-10-01, 2024-09-30 gives the first row and 2024-10-01 already the second.
const Tariff* TariffLedger::HoldingOn(Day day) const {
  const auto after = std::upper_bound(
      rows_.begin(), rows_.end(), day,
      [](Day d, const Tariff& tariff) { return d < tariff.from; });
  // Also covers an empty ledger, where begin equals end and there is no row to step back to.
  if (after == rows_.begin()) return nullptr;
  return &*(after - 1);
}

TariffLedgerReader::TariffLedgerReader(std::string file)
    : DatedFileReader(std::move(file)) {}

void TariffLedgerReader::ReadHeader(std::string_view line) {
  static constexpr ColumnName kNames[] = {
      {"From", kFromColumn},
      {"Factor", kFactor},
      {"CalorificValue", kCalorificValue},
      {"ZNumber", kZNumber},
      {"Price", kPrice},
      {"PerDay", kPerDay},
      {"Instalment", kInstalment},
  };
  column_fields_ = ReadColumnNames(line, kNames);
  bool has_from = false;
  for (size_t i = 0; i < column_fields_.size(); ++i) {
    const int field = column_fields_[i];
    // From is told apart first because kFromColumn is -2 and must not index has_field_, which has
    // a place for the Field values only.
    if (field == kFromColumn) {
      has_from = true;
      from_column_ = i;
    } else if (field != kUnnamedColumn) {
      has_field_[static_cast<size_t>(field)] = true;
    }
  }
  if (!has_from) Fail(0, "no column From");
  const bool calorific = has_field_[kCalorificValue];
  const bool z_number = has_field_[kZNumber];
  // Finish can then take the factor from one source without having to choose between two.
  if (has_field_[kFactor] && (calorific || z_number)) {
    Fail(0, "Factor or CalorificValue and ZNumber, not both");
  }
  if (calorific != z_number) {
    Fail(0, calorific ? "CalorificValue without ZNumber"
                      : "ZNumber without CalorificValue");
  }
}

void TariffLedgerReader::ReadRow(std::string_view line) {
  const std::vector<std::string_view> cells = SplitCells(line);
  if (from_column_ >= cells.size()) return;
  const std::string_view from_text = TrimBlanks(cells[from_column_]);
  // Dated as an import's readings may be.
  const std::optional<Day> from =
      ReadDayCell(from_text, from_column_, DayForms::kIsoOrDotted);
  if (!from) {
    // Figures beside it make it a row whose date is not understood
    // ("Okt 2024;0,12"), which would silently price nothing.
    const bool figures = std::ranges::any_of(cells, [](std::string_view cell) {
      return ParseDecimalNumber(cell).has_value();
    });
    if (figures) {
      Fail(static_cast<int>(from_column_) + 1,
           from_text.empty() ? std::string("no From beside the figures")
                             : "'" + ShownText(from_text) + "' is not a date");
    }
    return;  // a note
  }
  Row row;
  row.from = *from;
  row.line = this->line();
  for (size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i) + 1;
    const std::string_view text = TrimBlanks(cells[i]);
    // A row may have more cells than the header. The extra ones count as unnamed, so they pass
    // when empty and are refused when filled.
    const int field =
        i < column_fields_.size() ? column_fields_[i] : kUnnamedColumn;
    // An empty cell stays none, which Finish reads as "unchanged"; a typed 0 is a value and
    // replaces the earlier one.
    if (field == kFromColumn || text.empty()) continue;
    if (field == kUnnamedColumn) {
      Fail(column, "'" + ShownText(text) + "' is in a column without a name");
    }
    row.cells[field] = ReadNumberCell(text, column, kAmountBounds);
  }
  rows_.push_back(row);
}

TariffLedger TariffLedgerReader::Finish() {
  RequireHeader("From");
  std::vector<DatedLine> dated;
  dated.reserve(rows_.size());
  for (const Row& row : rows_) dated.push_back({row.from, row.line});
  // Done before the ledger is built, whose constructor would refuse the same rows without naming
  // their lines.
  RefuseTwoRowsOfOneDay(std::move(dated), "From", from_column_);
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const Row& a, const Row& b) { return a.from < b.from; });

  std::vector<Tariff> tariffs;
  tariffs.reserve(rows_.size());
  // The last value given for each field, kept across the rows in day order. An empty cell cannot
  // reset one to none.
  std::optional<double> filled[kFieldCount];
  for (const Row& row : rows_) {
    for (size_t field = 0; field < kFieldCount; ++field) {
      if (row.cells[field]) filled[field] = row.cells[field];
    }
    Tariff& tariff = tariffs.emplace_back();
    tariff.from = row.from;
    tariff.line = row.line;
    if (filled[kFactor]) {
      tariff.factor = filled[kFactor];
    } else if (filled[kCalorificValue] && filled[kZNumber]) {
      // Multiplies the carried values, so a row may change just one of the two: 10 × 0.95 gives
      // 9.5, and a later row with only ZNumber 0.9 gives 9.
      tariff.factor = *filled[kCalorificValue] * *filled[kZNumber];
    }
    // Fields not yet given count as 0 here, while a missing factor stays none, because none
    // decides what unit the price is per.
    tariff.price = filled[kPrice].value_or(0);
    tariff.per_day = filled[kPerDay].value_or(0);
    tariff.instalment = filled[kInstalment].value_or(0);
  }
  TariffColumns columns;
  // CalorificValue alone is enough to ask for, as ReadHeader refuses it without ZNumber.
  columns.factor = has_field_[kFactor] || has_field_[kCalorificValue];
  columns.price = has_field_[kPrice];
  columns.per_day = has_field_[kPerDay];
  columns.instalment = has_field_[kInstalment];
  rows_.clear();
  return TariffLedger(std::move(tariffs), columns);
}

std::vector<std::string> TariffNotes(const TariffLedger& ledger) {
  std::vector<std::string> notes;
  const Tariff* before = nullptr;
  const auto note = [&](const Tariff& tariff, double value,
                        const std::string& looks_like) {
    notes.push_back("tariff from " + DateText(tariff.from) + ": " +
                    FormatShortest(value) + looks_like);
  };
  for (const Tariff& tariff : ledger.rows()) {
    // Told on the row that sets it, not on each that keeps it.
    const bool priced_anew =
        before == nullptr || before->price != tariff.price ||
        before->factor.has_value() != tariff.factor.has_value();
    // Gaining or losing a factor counts as a new price because the limit changes with it: an
    // unchanged 5 passes per unit of reading (limit 20) but is noted per kWh (limit 2).
    if (priced_anew) {
      if (tariff.factor && tariff.price > kMostLikelyPricePerKwh) {
        note(tariff, tariff.price, " per kWh: a price in cents?");
      } else if (!tariff.factor && tariff.price > kMostLikelyPricePerUnit) {
        note(tariff, tariff.price, " per unit of reading: a price in cents?");
      }
    }
    // Judged apart from the price, so one row can give two notes, the price's first.
    if ((before == nullptr || before->per_day != tariff.per_day) &&
        tariff.per_day > kMostLikelyPerDay) {
      note(tariff, tariff.per_day, " per day: a yearly charge?");
    }
    before = &tariff;
  }
  return notes;
}

TariffLedger LoadTariffLedger(const std::string& path) {
  TariffLedgerReader ledger(path);
  ReadDatedFile(path, ledger);
  // Finish has to wait for the last line, since that line may hold the earliest day.
  return ledger.Finish();
}

}  // namespace torvalin
