// The tariff ledger (Tariffs.csv): one dated row per change of factor,
// price, standing charge or instalment, each holding from its day to the
// day before the next row's.
#ifndef TORVALIN_REPORT_TARIFF_LEDGER_H_
#define TORVALIN_REPORT_TARIFF_LEDGER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "table/dated_file.h"

namespace torvalin {

// What holds from one row's day on, its empty cells filled from the row
// before.
struct Tariff {
  Day from{};
  // kWh per unit of reading (Factor, or CalorificValue × ZNumber); none
  // when the ledger gives none: such days have no energy.
  std::optional<double> factor = std::nullopt;
  double price = 0;       // per kWh with a factor, else per unit of reading
  double per_day = 0;     // the standing charge of every day
  double instalment = 0;  // paid each month
  int line = 0;           // of the file, from 1; 0 for a row not from a file
};

// Which of the value columns the file names; a ledger without Price and
// PerDay prices nothing, though every day it holds costs 0.
struct TariffColumns {
  bool factor = false;  // Factor, or CalorificValue and ZNumber
  bool price = false;
  bool per_day = false;
  bool instalment = false;
};

// The rows in day order, each From once, and the tariff holding on a day.
class TariffLedger {
 public:
  TariffLedger() = default;
  // Sorts |rows| by From; throws std::invalid_argument when two share one
  // (the file reader reports those itself, naming both lines).
  explicit TariffLedger(std::vector<Tariff> rows, TariffColumns columns = {});

  const std::vector<Tariff>& rows() const { return rows_; }
  const TariffColumns& columns() const { return columns_; }
  bool empty() const { return rows_.empty(); }

  // The row holding on |day|, by binary search; nullptr before the first
  // row. Valid as long as the ledger.
  const Tariff* HoldingOn(Day day) const;

 private:
  std::vector<Tariff> rows_;
  TariffColumns columns_;
};

// Reads a ledger line by line: the first line names the columns (in any
// order, case-insensitive: From, Factor or CalorificValue and ZNumber,
// Price, PerDay, Instalment; only From is required), the others are rows
// when their From cell holds a date (yyyy-mm-dd or dd.mm.yyyy) and are
// skipped like notes when it holds none and no cell holds a number.
// Throws DatedFileError naming |file| for a bad header, a bad number, a
// value outside 0 to 10^6, a From that looks like a date and is none
// ("2024-02-30", "2024-09-01 00:00"), a From that is no date beside
// figures ("Okt 2024;0,12") or a cell in a column without a name;
// Finish throws it for two rows with one From.
class TariffLedgerReader : public DatedFileReader {
 public:
  explicit TariffLedgerReader(std::string file);

  // The ledger of the lines added, its empty cells filled from the row
  // before in day order.
  TariffLedger Finish();

 private:
  enum Field {
    kFactor,
    kCalorificValue,
    kZNumber,
    kPrice,
    kPerDay,
    kInstalment,
    kFieldCount
  };
  static constexpr int kFromColumn = -2;

  struct Row {
    Day from;
    int line = 0;
    std::optional<double> cells[kFieldCount];  // none: an empty cell
  };

  void ReadHeader(std::string_view line) override;
  void ReadRow(std::string_view line) override;

  size_t from_column_ = 0;  // from 0
  // The Field of each column of the header, or kFromColumn, or
  // kUnnamedColumn.
  std::vector<int> column_fields_;
  bool has_field_[kFieldCount] = {};
  std::vector<Row> rows_;
};

// Above these a price or a standing charge is most likely typed in another
// unit: cents for euros, a year's charge for a day's.
inline constexpr double kMostLikelyPricePerKwh = 2;
inline constexpr double kMostLikelyPricePerUnit = 20;
inline constexpr double kMostLikelyPerDay = 10;

// Sentences for the report's notes on the rows of |ledger| that set a
// price or a standing charge above those: "tariff from 2024-10-01: 11.89
// per kWh: a price in cents?", "... 150 per day: a yearly charge?".
std::vector<std::string> TariffNotes(const TariffLedger& ledger);

// The ledger of the file at |path|, read with the text-file line reader as
// the CSV file is (a Ctrl-Z is an ordinary byte); messages name the file
// as |path|. Throws EInOutError when the file cannot be read and
// DatedFileError when it is no good ledger.
TariffLedger LoadTariffLedger(const std::string& path);

}  // namespace torvalin

#endif  // TORVALIN_REPORT_TARIFF_LEDGER_H_
