#include "dashboard/bill_card.h"

#include <cmath>
#include <cstdio>

#include "dashboard/page_dates.h"
#include "report/report_units.h"
#include "text/decimal_number.h"
#include "text/markup_escape.h"

namespace torvalin {

namespace {

// A sum of money as the page writes the others, "–" for none.
std::string Amount(const std::optional<double>& value,
                   std::string_view separator, const ReportUnits& units) {
  if (!value || !std::isfinite(*value)) return "–";
  return HtmlEscape(MoneyText(*value, separator, units));
}

// <b data-figure="paid">300.00 €</b>: the figure, named for a reader that
// holds it against the report.
std::string Figure(std::string_view name, const std::optional<double>& value,
                   std::string_view separator, const ReportUnits& units) {
  return "<b data-figure=\"" + std::string(name) + "\">" +
         Amount(value, separator, units) + "</b>";
}

std::string InstalmentCount(long long count) {
  if (count == 0) return "none yet";
  return std::to_string(count) + (count == 1 ? " instalment" : " instalments");
}

}  // namespace

std::optional<BillCard> BillCardOf(const UseReport& bill) {
  if (bill.by != PeriodKind::kBill || !bill.has_paid || bill.periods.empty() ||
      !bill.last_day) {
    return std::nullopt;
  }
  const PeriodUse& open = bill.periods.back();
  // A billing year never begins on February 29, so a year on is its
  // first day again.
  const Day year_last = YearOn(open.start) - std::chrono::days(1);
  if (*bill.last_day < open.start || *bill.last_day >= year_last) {
    return std::nullopt;
  }
  BillCard card;
  card.year = open.name;
  card.until = *bill.last_day;
  card.year_last = year_last;
  card.cost = open.cost;
  card.paid = open.paid.value_or(0);
  card.instalments = open.instalments;
  card.balance = open.balance;
  card.readings_from = open.readings_from;
  card.expected = open.forecast;
  return card;
}

std::string SettlementWords(double balance, const ReportUnits& units) {
  const double whole = std::round(std::fabs(balance));
  if (!std::isfinite(whole) || whole == 0) {
    return "neither a refund nor a back-payment";
  }
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.0f", whole);
  return std::string(balance < 0 ? "a refund" : "a back-payment") +
         " of about " + digits + " " +
         std::string(CurrencySymbol(units.currency));
}

std::string RenderBillCard(const BillCard& card, std::string_view separator,
                           const ReportUnits& units) {
  std::string html =
      "<dl class=\"span bill\" id=\"bill\"><dt>The bill <small>billing year "
      "from " +
      HtmlEscape(card.year) + ", so far to " + DayMonthText(card.until) +
      "</small></dt><dd><span>cost so far " +
      Figure("cost", card.cost, separator, units) +
      "</span> · <span>paid so far " +
      Figure("paid", card.paid, separator, units) + " (" +
      InstalmentCount(card.instalments) + ")</span> · <span>balance now " +
      Figure("balance", card.balance, separator, units) + "</span></dd>";
  if (card.expected) {
    const UseFigures& expected = *card.expected;
    html += "<dt class=\"before\">At the year's end, " +
            DayMonthYearText(card.year_last) + "</dt><dd><span>expected cost " +
            Figure("expected-cost", expected.cost, separator, units) +
            "</span> · <span>all instalments " +
            Figure("instalments-due", expected.paid, separator, units) + " (" +
            InstalmentCount(expected.instalments) +
            ")</span> · <span>balance " +
            Figure("expected-balance", expected.balance, separator, units) +
            "</span></dd>";
    if (expected.balance && std::isfinite(*expected.balance)) {
      // The sum and its currency on one line.
      std::string words = HtmlEscape(SettlementWords(*expected.balance, units));
      words.replace(words.rfind(' '), 1, "&nbsp;");
      html += "<dd class=\"settlement\">Expected: " + words + ".</dd>";
    }
  }
  if (card.readings_from) {
    html += "<dd class=\"settlement\">No balance: the readings begin on " +
            DayMonthYearText(*card.readings_from) +
            ", after the year's first day.</dd>";
  }
  return html + "</dl>";
}

}  // namespace torvalin
