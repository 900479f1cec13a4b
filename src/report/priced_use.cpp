/*
 * Cuts each span at the days where tariff rows begin, then prices one day of each part. Energy and
 * Cost multiply that day's charge by the part's day count, so nothing loops over days. The parts
 * point into the ledger's rows, so the ledger must outlive them unchanged.
 */
#include "report/priced_use.h"

#include <algorithm>

namespace torvalin {

DayCharge ChargeDay(double use, const Tariff* tariff) {
  DayCharge charge;
  if (tariff == nullptr) return charge;
  if (tariff->factor) charge.energy = use * *tariff->factor;
  // Use 2, factor 10, price 0.1 and per_day 0.5 give energy 20 and cost 2.5; without the factor
  // the cost is 0.7.
  charge.cost = charge.energy.value_or(use) * tariff->price + tariff->per_day;
  return charge;
}

std::optional<double> PricedSpan::Energy() const {
  if (!daily.energy) return std::nullopt;
  return *daily.energy * static_cast<double>(DayCount());
}

std::optional<double> PricedSpan::Cost() const {
  if (!daily.cost) return std::nullopt;
  return *daily.cost * static_cast<double>(DayCount());
}

std::vector<PricedSpan> PriceSpans(const std::vector<UseSpan>& spans,
                                   const TariffLedger& ledger) {
  const std::vector<Tariff>& rows = ledger.rows();
  std::vector<PricedSpan> priced;
  priced.reserve(spans.size());
  for (const UseSpan& span : spans) {
    // The row holding on the span's first day, then each row beginning
    // inside it.
    const Tariff* tariff = ledger.HoldingOn(span.first);
    auto next = tariff == nullptr ? rows.begin()
                                  : rows.begin() + (tariff - rows.data()) + 1;
    for (Day first = span.first;;) {
      Day last = span.last;
      // A span of days 1 to 10 with rows beginning on 4 and 8 becomes 1 to 3, 4 to 7 and 8 to 10.
      if (next != rows.end() && next->from <= span.last) {
        last = next->from - std::chrono::days(1);
      }
      PricedSpan& part = priced.emplace_back();
      part.use = span;
      part.use.first = first;
      part.use.last = last;
      part.use.fell = span.fell && last == span.last;
      const double use =
          span.kind == UseSpan::Kind::kNoUse ? 0 : span.daily_use;
      part.tariff = tariff;
      part.daily = ChargeDay(use, tariff);
      if (last == span.last) break;
      first = next->from;
      tariff = &*next;
      ++next;
    }
  }
  return priced;
}

}  // namespace torvalin
