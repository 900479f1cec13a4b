/*
 * Turns the last billing year of a use report into a card for the dashboard and writes that card
 * as one HTML definition list. BillCardOf decides whether there is a card and copies the report's
 * figures into it; RenderBillCard then only formats them, so no sum is worked out while the page
 * is written. Translated phrases are escaped before their blanks are filled, and what goes into
 * the blanks is already escaped or is markup built here, so nothing is escaped twice.
 */
#include "dashboard/bill_card.h"

#include <cmath>

#include "dashboard/translations.h"
#include "text/markup_escape.h"

namespace torvalin {

namespace {

// A sum of money as the page writes the others, "–" for none.
std::string Amount(const std::optional<double>& value,
                   std::string_view currency, Language language) {
  // A missing sum and one that is NaN or infinite look alike on the page, while a real zero is
  // still written as money.
  if (!value || !std::isfinite(*value)) return "–";
  return HtmlEscape(FormatMoney(*value, currency, language));
}

// <b data-figure="paid">€300.00</b>: the figure, named for a reader that
// holds it against the report.
std::string Figure(std::string_view name, const std::optional<double>& value,
                   std::string_view currency, Language language) {
  // The name goes into the attribute unescaped, so callers must pass plain literals.
  return "<b data-figure=\"" + std::string(name) + "\">" +
         Amount(value, currency, language) + "</b>";
}

std::string InstalmentCount(long long count, Language language) {
  // Zero gets a phrase without a number, 1 the singular and any other count the plural.
  if (count == 0) return HtmlEscape(Tr(language, "none yet"));
  return FilledIn(HtmlEscape(count == 1 ? Tr(language, "{count} instalment")
                                        : Tr(language, "{count} instalments")),
                  {{"count", std::to_string(count)}});
}

std::string DayMonth(Day day, Language language) {
  return HtmlEscape(FormatDayMonth(std::chrono::year_month_day(day), language));
}

std::string Date(Day day, Language language) {
  return HtmlEscape(FormatDate(std::chrono::year_month_day(day), language));
}

}  // namespace

std::optional<BillCard> BillCardOf(const UseReport& bill) {
  // These checks also guard the code below: back() needs at least one period, and the comparison
  // needs a last day.
  if (bill.by != PeriodKind::kBill || !bill.has_paid || bill.periods.empty() ||
      !bill.last_day) {
    return std::nullopt;
  }
  const PeriodUse& open = bill.periods.back();
  // A billing year never begins on February 29, so a year on is its
  // first day again.
  const Day year_last = YearOn(open.start) - std::chrono::days(1);
  // A year begun on 1 March 2024 has 28 February 2025 as its last day. Figures up to 27 February
  // still give a card; from 28 February on the year is complete and there is none.
  if (*bill.last_day < open.start || *bill.last_day >= year_last) {
    return std::nullopt;
  }
  BillCard card;
  card.first = open.start;
  card.until = *bill.last_day;
  card.year_last = year_last;
  card.cost = open.cost;
  // Without a paid figure the card says 0, whereas a missing cost or balance stays empty and is
  // shown as a dash.
  card.paid = open.paid.value_or(0);
  card.instalments = open.instalments;
  card.balance = open.balance;
  card.readings_from = open.readings_from;
  card.expected = open.forecast;
  return card;
}

std::string SettlementWords(double balance, std::string_view currency,
                            Language language) {
  // The sign is dropped before rounding and only picks the wording afterwards: -0.4 rounds to 0
  // and is no refund, -0.5 rounds to 1 and is one.
  const double whole = std::round(std::fabs(balance));
  if (!std::isfinite(whole) || whole == 0) {
    return std::string(Tr(language, "neither a refund nor a back-payment"));
  }
  return FilledIn(balance < 0
                      ? Tr(language, "a refund of about {amount}")
                      : Tr(language, "a back-payment of about {amount}"),
                  {{"amount", FormatMoney(whole, currency, language, 0)}});
}

std::string RenderBillCard(const BillCard& card, std::string_view currency,
                           Language language) {
  // Only the phrase is escaped here. The blanks go in as they are, because Figure's tags would
  // otherwise show up as text, so each value must be HTML already.
  const auto part = [&](std::string_view text,
                        std::initializer_list<Blank> blanks) {
    return "<span>" + FilledIn(HtmlEscape(text), blanks) + "</span>";
  };
  std::string html =
      "<dl class=\"span bill\" id=\"bill\"><dt>" +
      HtmlEscape(Tr(language, "The bill")) + " <small>" +
      FilledIn(HtmlEscape(
                   Tr(language, "billing year from {first}, so far to {day}")),
               {{"first", Date(card.first, language)},
                {"day", DayMonth(card.until, language)}}) +
      "</small></dt><dd>" +
      part(Tr(language, "cost so far {cost}"),
           {{"cost", Figure("cost", card.cost, currency, language)}}) +
      " · " +
      part(Tr(language, "paid so far {paid} ({instalments})"),
           {{"paid", Figure("paid", card.paid, currency, language)},
            {"instalments", InstalmentCount(card.instalments, language)}}) +
      " · " +
      part(Tr(language, "balance now {balance}"),
           {{"balance", Figure("balance", card.balance, currency, language)}}) +
      "</dd>";
  if (card.expected) {
    // The figure names differ from those of the part above, so that both sets can be told apart
    // within one card.
    const UseFigures& expected = *card.expected;
    html +=
        "<dt class=\"before\">" +
        FilledIn(HtmlEscape(Tr(language, "At the year's end, {date}")),
                 {{"date", Date(card.year_last, language)}}) +
        "</dt><dd>" +
        part(Tr(language, "expected cost {cost}"),
             {{"cost",
               Figure("expected-cost", expected.cost, currency, language)}}) +
        " · " +
        part(Tr(language, "all instalments {paid} ({instalments})"),
             {{"paid",
               Figure("instalments-due", expected.paid, currency, language)},
              {"instalments",
               InstalmentCount(expected.instalments, language)}}) +
        " · " +
        part(Tr(language, "balance {balance}"),
             {{"balance", Figure("expected-balance", expected.balance, currency,
                                 language)}}) +
        "</dd>";
    // With no finite balance the figure above is a dash and this sentence is left out;
    // SettlementWords would otherwise claim that nothing is due either way.
    if (expected.balance && std::isfinite(*expected.balance)) {
      // FormatMoney keeps the sum and its currency on one line.
      html +=
          "<dd class=\"settlement\">" +
          FilledIn(
              HtmlEscape(Tr(language, "Expected: {settlement}.")),
              {{"settlement", HtmlEscape(SettlementWords(
                                  *expected.balance, currency, language))}}) +
          "</dd>";
    }
  }
  // This does not depend on the forecast: the line explains the dash in the balance and can follow
  // either part.
  if (card.readings_from) {
    html += "<dd class=\"settlement\">" +
            FilledIn(HtmlEscape(Tr(language,
                                   "No balance: the readings begin on {date}, "
                                   "after the year's first day.")),
                     {{"date", Date(*card.readings_from, language)}}) +
            "</dd>";
  }
  return html + "</dl>";
}

}  // namespace torvalin
