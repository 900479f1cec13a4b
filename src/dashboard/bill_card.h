// The page's bill card: the open billing year so far (its cost, the
// instalments paid and the balance now) and at its end (the expected
// cost, every instalment due and the settlement, said in words), all of
// them figures of the report's billing years.
#ifndef TORVALIN_DASHBOARD_BILL_CARD_H_
#define TORVALIN_DASHBOARD_BILL_CARD_H_

#include <optional>
#include <string>
#include <string_view>

#include "calendar/calendar.h"
#include "report/use_report.h"
#include "text/language_forms.h"

namespace torvalin {

struct BillCard {
  Day first{};      // the billing year's first day
  Day until{};      // the last day its figures so far count
  Day year_last{};  // the year's last day
  // So far: the report's figures of the open year.
  std::optional<double> cost;
  double paid = 0;
  long long instalments = 0;
  std::optional<double> balance;  // none for a year begun before the readings
  std::optional<Day> readings_from;
  // At the year's end: the forecast with every instalment due and its
  // balance, the settlement; none without a forecast.
  std::optional<UseFigures> expected;
};

// The card of the open billing year of |bill| (a report by billing year
// with the forecast), when the ledger has instalments; none when it has
// none or the last billing year is closed.
std::optional<BillCard> BillCardOf(const UseReport& bill);

// The settlement of a balance in words, rounded to whole units of
// |currency| as |language| writes them: "a refund of about €347" for
// -346.6, "a back-payment of about €120" for 120.4, "neither a refund nor
// a back-payment" where it rounds to 0.
std::string SettlementWords(double balance, std::string_view currency,
                            Language language);

// The card's HTML in |language|, its sums of |currency| with two decimals
// as the page writes money, the settlement in whole units.
std::string RenderBillCard(const BillCard& card, std::string_view currency,
                           Language language);

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_BILL_CARD_H_
