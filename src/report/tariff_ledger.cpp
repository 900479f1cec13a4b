#include "report/tariff_ledger.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/ascii.h"
#include "report/decimal_number.h"
#include "table/text_file_reader.h"

namespace torvalin::report {

TariffLedger::TariffLedger(std::vector<Tariff> rows, TariffColumns columns)
    : rows_(std::move(rows)), columns_(columns) {
  std::stable_sort(
      rows_.begin(), rows_.end(),
      [](const Tariff& a, const Tariff& b) { return a.from < b.from; });
  const auto same_day = [](const Tariff& a, const Tariff& b) {
    return a.from == b.from;
  };
  if (std::adjacent_find(rows_.begin(), rows_.end(), same_day) != rows_.end()) {
    throw std::invalid_argument("two tariff rows with one From");
  }
}

const Tariff* TariffLedger::HoldingOn(Day day) const {
  const auto after = std::upper_bound(
      rows_.begin(), rows_.end(), day,
      [](Day d, const Tariff& tariff) { return d < tariff.from; });
  if (after == rows_.begin()) return nullptr;
  return &*(after - 1);
}

TariffLedgerReader::TariffLedgerReader(std::string file)
    : file_(std::move(file)) {}

void TariffLedgerReader::Fail(int column, const std::string& detail) const {
  throw DatedFileError(file_, line_, column, detail);
}

void TariffLedgerReader::AddLine(std::string_view line) {
  ++line_;
  if (has_header_) {
    ReadRow(line);
  } else {
    ReadHeader(line);
    has_header_ = true;
  }
}

void TariffLedgerReader::ReadHeader(std::string_view line) {
  line = WithoutByteOrderMark(line);
  static constexpr std::pair<std::string_view, int> kNames[] = {
      {"From", kFromColumn},
      {"Factor", kFactor},
      {"CalorificValue", kCalorificValue},
      {"ZNumber", kZNumber},
      {"Price", kPrice},
      {"PerDay", kPerDay},
      {"Instalment", kInstalment},
  };
  bool has_from = false;
  const std::vector<std::string_view> cells = SplitCells(line);
  for (size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i) + 1;
    const std::string_view name = TrimBlanks(cells[i]);
    int field = kUnnamedColumn;
    if (!name.empty()) {
      const auto known = std::find_if(
          std::begin(kNames), std::end(kNames), [name](const auto& known_name) {
            return EqualsIgnoringAsciiCase(name, known_name.first);
          });
      // A misspelt "Price" would otherwise silently cost nothing.
      if (known == std::end(kNames)) {
        Fail(column, Joined({"unknown column '", name, "'"}));
      }
      field = known->second;
      const bool named_before = field == kFromColumn
                                    ? has_from
                                    : has_field_[static_cast<size_t>(field)];
      if (named_before) {
        Fail(column, Joined({"column ", known->first, " named twice"}));
      }
      if (field == kFromColumn) {
        has_from = true;
        from_column_ = i;
      } else {
        has_field_[static_cast<size_t>(field)] = true;
      }
    }
    column_fields_.push_back(field);
  }
  if (!has_from) Fail(0, "no column From");
  const bool calorific = has_field_[kCalorificValue];
  const bool z_number = has_field_[kZNumber];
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
  const std::optional<Day> from = ParseDateText(from_text);
  if (!from) {
    if (LooksLikeADate(from_text)) {
      Fail(static_cast<int>(from_column_) + 1,
           Joined({"'", from_text, "' is not a date"}));
    }
    return;  // a note
  }
  Row row;
  row.from = *from;
  row.line = line_;
  for (size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i) + 1;
    const std::string_view text = TrimBlanks(cells[i]);
    const int field =
        i < column_fields_.size() ? column_fields_[i] : kUnnamedColumn;
    if (field == kFromColumn || text.empty()) continue;
    if (field == kUnnamedColumn) {
      Fail(column, Joined({"'", text, "' is in a column without a name"}));
    }
    const std::optional<double> value = ParseDecimalNumber(text);
    if (!value) Fail(column, Joined({"'", text, "' is not a number"}));
    if (*value < 0) Fail(column, Joined({"'", text, "' is negative"}));
    row.cells[field] = *value;
  }
  rows_.push_back(row);
}

TariffLedger TariffLedgerReader::Finish() {
  if (!has_header_) {
    line_ = 1;
    Fail(0, "no column From");
  }
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const Row& a, const Row& b) { return a.from < b.from; });
  // Of the rows sharing a From, the one furthest down the file is named
  // with the first of them; the earliest such line in the file is reported.
  const Row* repeat = nullptr;
  const Row* first = nullptr;
  for (size_t i = 1; i < rows_.size(); ++i) {
    if (rows_[i].from != rows_[i - 1].from) continue;
    if (repeat == nullptr || rows_[i].line < repeat->line) {
      repeat = &rows_[i];
      first = &rows_[i - 1];
    }
  }
  if (repeat != nullptr) {
    line_ = repeat->line;
    Fail(static_cast<int>(from_column_) + 1,
         Joined({DateText(repeat->from), " is the From of line ",
                 std::to_string(first->line), " too"}));
  }

  std::vector<Tariff> tariffs;
  tariffs.reserve(rows_.size());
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
      tariff.factor = *filled[kCalorificValue] * *filled[kZNumber];
    }
    tariff.price = filled[kPrice].value_or(0);
    tariff.per_day = filled[kPerDay].value_or(0);
    tariff.instalment = filled[kInstalment].value_or(0);
  }
  TariffColumns columns;
  columns.factor = has_field_[kFactor] || has_field_[kCalorificValue];
  columns.price = has_field_[kPrice];
  columns.per_day = has_field_[kPerDay];
  columns.instalment = has_field_[kInstalment];
  rows_.clear();
  return TariffLedger(std::move(tariffs), columns);
}

TariffLedger LoadTariffLedger(const std::string& path) {
  // Read as the values file is: a Ctrl-Z ends nothing.
  TextFileReader reader(path, CtrlZRule::kOrdinaryByte);
  TariffLedgerReader ledger(path);
  std::string line;
  while (reader.ReadLine(line)) ledger.AddLine(line);
  return ledger.Finish();
}

}  // namespace torvalin::report
