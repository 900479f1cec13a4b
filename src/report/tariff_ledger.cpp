#include "report/tariff_ledger.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "report/decimal_number.h"
#include "table/text_file_reader.h"

namespace torvalin::report {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The cells of |line| between its semicolons.
std::vector<std::string_view> Cells(std::string_view line) {
  std::vector<std::string_view> cells;
  for (;;) {
    const size_t semicolon = line.find(';');
    cells.push_back(line.substr(0, semicolon));
    if (semicolon == std::string_view::npos) return cells;
    line.remove_prefix(semicolon + 1);
  }
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "dddd-dd-dd": a text meant as a date, so one that is none
// ("2024-02-30") is a mistake rather than a note.
bool LooksLikeADate(std::string_view text) {
  if (text.size() != 10) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? text[i] != '-' : !IsDigit(text[i])) return false;
  }
  return true;
}

// |pieces| one after the other. Appended rather than added up: GCC 12 at
// -O3 (the Windows build) takes "text" + std::string for an overlapping
// copy and fails the build with -Werror.
std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (const std::string_view piece : pieces) joined += piece;
  return joined;
}

std::string ErrorMessage(const std::string& file, int line, int column,
                         const std::string& detail) {
  const std::string place =
      column > 0 ? Joined({std::to_string(line), ":", std::to_string(column)})
                 : std::to_string(line);
  return Joined({file, ":", place, ": ", detail});
}

}  // namespace

TariffLedgerError::TariffLedgerError(const std::string& file, int line,
                                     int column, const std::string& detail)
    : Exception(ErrorMessage(file, line, column, detail)),
      file_(file),
      line_(line),
      column_(column),
      detail_(detail) {}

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
  throw TariffLedgerError(file_, line_, column, detail);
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
  // A spreadsheet saving UTF-8 may begin the file with a byte-order mark.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (line.starts_with(kByteOrderMark)) line.remove_prefix(3);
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
  const std::vector<std::string_view> cells = Cells(line);
  for (size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i) + 1;
    const std::string_view name = Trimmed(cells[i]);
    int field = kUnnamedColumn;
    if (!name.empty()) {
      const auto known = std::find_if(
          std::begin(kNames), std::end(kNames), [name](const auto& known_name) {
            return EqualsIgnoringCase(name, known_name.first);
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
  const std::vector<std::string_view> cells = Cells(line);
  if (from_column_ >= cells.size()) return;
  const std::string_view from_text = Trimmed(cells[from_column_]);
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
    const std::string_view text = Trimmed(cells[i]);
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
