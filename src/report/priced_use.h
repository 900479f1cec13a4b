// The energy and cost of each day's use under the tariff ledger: energy =
// use × factor, cost = energy (or use, without a factor) × price + the
// standing charge, none where no tariff holds.
#ifndef TORVALIN_REPORT_PRICED_USE_H_
#define TORVALIN_REPORT_PRICED_USE_H_

#include <optional>
#include <vector>

#include "readings/daily_use.h"
#include "report/tariff_ledger.h"

namespace torvalin {

struct DayCharge {
  std::optional<double> energy;  // none without a factor or a tariff
  std::optional<double> cost;    // none without a tariff
};

// The energy and cost of a day that used |use| under |tariff| (nullptr:
// none holds, so neither).
DayCharge ChargeDay(double use, const Tariff* tariff);

// Days of one use span under one tariff row: each has the same use, energy
// and cost.
struct PricedSpan {
  // The span cut to the days of one row; |fell| is kept only by the part
  // holding the span's last day, where the reading fell.
  UseSpan use;
  const Tariff* tariff = nullptr;  // the ledger's row holding; none before
  DayCharge daily;                 // of each of its days

  long long DayCount() const { return use.DayCount(); }
  // Of all its days; none where its days have none.
  std::optional<double> Energy() const;
  std::optional<double> Cost() const;
};

// |spans| (in day order, as SpreadUse gives them) cut where a ledger row
// begins, each part with its days' energy and cost. A day of no use (the
// reading fell, or did not rise) still costs its standing charge. The
// parts cover the same days as |spans|, in day order; the work grows with
// the spans and the rows, not with the days.
std::vector<PricedSpan> PriceSpans(const std::vector<UseSpan>& spans,
                                   const TariffLedger& ledger);

}  // namespace torvalin

#endif  // TORVALIN_REPORT_PRICED_USE_H_
