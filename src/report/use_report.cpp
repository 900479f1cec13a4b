#include "report/use_report.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "readings/event_readings.h"
#include "readings/reading_checks.h"
#include "report/priced_use.h"
#include "report/use_forecast.h"

namespace torvalin {

namespace {

using std::chrono::days;

struct DayRange {
  Day first;
  Day last;

  long long DayCount() const { return (last - first).count() + 1; }
};

// The use and the days of a period under one ledger row.
struct TariffShare {
  const Tariff* tariff = nullptr;
  double use = 0;
  long long days = 0;
};

// A period being summed, with its use under each row that held in it.
struct OpenPeriod {
  PeriodUse figures;
  std::vector<TariffShare> shares;
};

void AddShare(std::vector<TariffShare>& shares, const Tariff* tariff,
              double use, long long days) {
  if (shares.empty() || shares.back().tariff != tariff) {
    shares.push_back({tariff, 0, 0});
  }
  shares.back().use += use;
  shares.back().days += days;
}

// Energy and cost of |period| from its shares: the use under each row
// times that row's factor and price, plus its standing charge per day.
void Price(PeriodUse& period, const std::vector<TariffShare>& shares) {
  for (const TariffShare& share : shares) {
    if (share.tariff == nullptr) continue;
    const Tariff& tariff = *share.tariff;
    std::optional<double> energy;
    if (tariff.factor) {
      energy = share.use * *tariff.factor;
      period.energy = period.energy.value_or(0) + *energy;
    }
    period.cost = period.cost.value_or(0) +
                  energy.value_or(share.use) * tariff.price +
                  static_cast<double>(share.days) * tariff.per_day;
  }
}

// Adds |count| days of |part| to |period|.
void AddDays(OpenPeriod& period, const PricedSpan& part, long long count,
             bool holds_last_day) {
  PeriodUse& figures = period.figures;
  const UseSpan& span = part.use;
  double use = 0;
  if (span.kind != UseSpan::Kind::kNoUse) {
    use = span.daily_use * static_cast<double>(count);
    figures.use += use;
    figures.days += count;
    if (span.kind == UseSpan::Kind::kEstimated) {
      figures.estimated += count;
      figures.estimated_use += use;
    }
    if (span.too_high) figures.anomalies += count;
  } else if (span.fell && holds_last_day) {
    figures.anomalies += 1;
  }
  AddShare(period.shares, part.tariff, use, count);
}

// The days the readings cover (from the day after the first reading to the
// last reading), cut by |from| and |to|.
std::optional<DayRange> CoveredDays(const std::vector<Reading>& readings,
                                    std::optional<Day> from,
                                    std::optional<Day> to) {
  if (readings.size() < 2) return std::nullopt;
  DayRange range{readings.front().day + days(1), readings.back().day};
  if (from) range.first = std::max(range.first, *from);
  if (to) range.last = std::min(range.last, *to);
  if (range.first > range.last) return std::nullopt;
  return range;
}

// The days of |part| that give the report something, within |covered|.
std::optional<DayRange> CountedDays(const PricedSpan& part,
                                    const DayRange& covered) {
  const UseSpan& span = part.use;
  DayRange range{std::max(span.first, covered.first),
                 std::min(span.last, covered.last)};
  if (range.first > range.last) return std::nullopt;
  // Of a fall, only the day it holds the anomaly counts, unless a standing
  // charge is paid on every day.
  const bool charged = part.tariff != nullptr && part.tariff->per_day > 0;
  if (span.kind == UseSpan::Kind::kNoUse && !charged) {
    if (!span.fell || span.last > range.last) return std::nullopt;
    range.first = span.last;
  }
  return range;
}

// The ledger that prices the report: |options|' tariffs with the factor
// and price of the options put in every row, and where the options give a
// price, a row of their own from |first_day| on that the ledger starts
// after. Without tariffs, the options alone are one row from |first_day|.
TariffLedger PricingLedger(const ReportOptions& options, Day first_day) {
  if (!options.factor && !options.price) return options.tariffs;
  std::vector<Tariff> rows = options.tariffs.rows();
  TariffColumns columns = options.tariffs.columns();
  for (Tariff& row : rows) {
    if (options.factor) row.factor = options.factor;
    if (options.price) row.price = *options.price;
  }
  if (rows.empty() || (options.price && first_day < rows.front().from)) {
    Tariff own;
    own.from = first_day;
    own.factor = options.factor;
    own.price = options.price.value_or(0);
    rows.insert(rows.begin(), own);
  }
  columns.factor = columns.factor || options.factor.has_value();
  columns.price = columns.price || options.price.has_value();
  return TariffLedger(std::move(rows), columns);
}

// The instalments falling due in the billing year of |period| (one a month
// from its first day) within |paid_days|, each that of the row holding on
// its day, and how many of them are more than nothing.
struct Instalments {
  double amount = 0;
  long long count = 0;
};

Instalments InstalmentsIn(const PeriodUse& period, const TariffLedger& ledger,
                          const DayRange& paid_days) {
  Instalments due;
  for (int month = 0; month < 12; ++month) {
    const Day day = MonthsOn(period.start, month);
    if (day < paid_days.first || day > paid_days.last) continue;
    if (const Tariff* tariff = ledger.HoldingOn(day)) {
      due.amount += tariff->instalment;
      if (tariff->instalment > 0) ++due.count;
    }
  }
  return due;
}

UseFigures FiguresOf(const PeriodUse& period) {
  return {period.use, period.energy, period.cost, period.use_per_degree_day};
}

// The degree days of the days |period| covers, and its use per degree day.
void AddDegreeDays(PeriodUse& period, const DegreeDayTable& table,
                   const DayRange& covered) {
  const DegreeDays degree_days =
      table.DegreeDaysOver(covered.first, covered.last);
  period.degree_days = degree_days.degree_days;
  period.no_temperature = degree_days.no_temperature;
  if (period.degree_days > 0) {
    // Degree days next to none (a heating limit of 1e-310 over days of
    // 0 °C) give a quotient beyond a double: none.
    const double per_degree_day = period.use / period.degree_days;
    if (std::isfinite(per_degree_day)) {
      period.use_per_degree_day = per_degree_day;
    }
  }
}

// Fills in each period's previous one from |whole|, the report of every
// covered day.
void AddPrevious(UseReport& report, const UseReport& whole,
                 PeriodScheme scheme) {
  for (PeriodUse& period : report.periods) {
    const std::optional<Day> start = PreviousPeriodStart(period.start, scheme);
    if (!start) continue;
    const auto found = std::lower_bound(
        whole.periods.begin(), whole.periods.end(), *start,
        [](const PeriodUse& p, Day day) { return p.start < day; });
    if (found == whole.periods.end() || found->start != *start) continue;
    period.previous = FiguresOf(*found);
    if (found->use > 0) {
      // A use next to none a year before (readings of 1e-310) gives a
      // change beyond a double: none.
      const double change = (period.use - found->use) / found->use * 100;
      if (std::isfinite(change)) period.change = change;
    }
  }
}

// The open period's expected whole: its figures so far and the priced
// forecast of its days after the last reading.
void AddForecast(UseReport& report, const std::vector<UseSpan>& spans,
                 const TariffLedger& ledger, const DegreeDayTable* degree_days,
                 const DayRange& covered, Day last_reading,
                 PeriodScheme scheme) {
  if (report.periods.empty() || covered.last != last_reading) return;
  PeriodUse& open = report.periods.back();
  const Day last = PeriodLast(last_reading, scheme);
  if (open.start != PeriodStart(last_reading, scheme) || last == last_reading) {
    return;
  }
  const Day first = last_reading + days(1);
  const std::vector<double> use =
      ForecastUse(UseHistory(spans), std::max(open.start, covered.first), first,
                  last, degree_days);
  if (use.empty()) return;
  UseFigures forecast{open.use, open.energy, open.cost, std::nullopt};
  Day day = first;
  for (const double day_use : use) {
    const DayCharge charge = ChargeDay(day_use, ledger.HoldingOn(day));
    forecast.use += day_use;
    if (charge.energy)
      forecast.energy = forecast.energy.value_or(0) + *charge.energy;
    if (charge.cost) forecast.cost = forecast.cost.value_or(0) + *charge.cost;
    day += days(1);
  }
  open.forecast = forecast;
  report.has_forecast = true;
}

// The periods of the counted days of each priced part, in day order, with
// their use under each ledger row; |report|'s first and last day set.
std::vector<OpenPeriod> CutPeriods(UseReport& report,
                                   const std::vector<UseSpan>& spans,
                                   const TariffLedger& ledger,
                                   const DayRange& covered,
                                   const PeriodScheme& scheme) {
  std::vector<OpenPeriod> periods;
  for (const PricedSpan& part : PriceSpans(spans, ledger)) {
    // Days that give the report nothing make no period.
    const std::optional<DayRange> range = CountedDays(part, covered);
    if (!range) continue;
    // Periods are cut from the part in day order, one at a time.
    for (Day day = range->first; day <= range->last;) {
      const Day start = PeriodStart(day, scheme);
      const Day end = std::min(PeriodLast(day, scheme), range->last);
      if (periods.empty() || periods.back().figures.start != start) {
        PeriodUse& figures = periods.emplace_back().figures;
        figures.name = PeriodName(day, scheme);
        figures.start = start;
      }
      AddDays(periods.back(), part, (end - day).count() + 1,
              end == part.use.last);
      if (!report.first_day) report.first_day = day;
      report.last_day = end;
      day = end + days(1);
    }
  }
  return periods;
}

// Prices each of |periods| and adds it to |report|, with the total.
void AddPeriods(UseReport& report, std::vector<OpenPeriod>& periods) {
  std::vector<TariffShare> total_shares;
  report.periods.reserve(periods.size());
  for (OpenPeriod& open : periods) {
    PeriodUse& period = open.figures;
    Price(period, open.shares);
    // The total's shares add up the periods', so that with one row its
    // energy is the total use times the factor, as each period's is.
    for (const TariffShare& share : open.shares) {
      AddShare(total_shares, share.tariff, share.use, share.days);
    }
    report.total.use += period.use;
    report.total.estimated_use += period.estimated_use;
    report.total.days += period.days;
    report.total.estimated += period.estimated;
    report.total.anomalies += period.anomalies;
    report.periods.push_back(std::move(period));
  }
  Price(report.total, total_shares);
}

// The instalments paid in each billing year and the balance, over
// |paid_days|. A year whose instalments count from a day before
// |first_reading| has no balance: its cost lacks those days, and the
// instalments alone would make a large overpayment up. The total then has
// none either.
void AddPaid(UseReport& report, const TariffLedger& ledger,
             const DayRange& paid_days, Day first_reading) {
  report.total.paid = 0;
  bool whole = true;  // every year has its balance
  for (PeriodUse& period : report.periods) {
    const Instalments due = InstalmentsIn(period, ledger, paid_days);
    period.paid = due.amount;
    period.instalments = due.count;
    *report.total.paid += due.amount;
    report.total.instalments += due.count;
    if (std::max(period.start, paid_days.first) < first_reading) {
      period.readings_from = first_reading;
      whole = false;
      report.notes.push_back("billing year " + period.name +
                             ": readings only from " + DateText(first_reading) +
                             " on, so no balance");
      continue;
    }
    if (period.cost) period.balance = *period.cost - *period.paid;
  }
  if (report.total.cost && whole) {
    report.total.balance = *report.total.cost - *report.total.paid;
  }
}

// The open billing year's forecast gains every instalment due in the year
// (from |first_paid| on) and the expected cost less them: what the bill
// at the year's end will settle.
void AddForecastPaid(UseReport& report, const TariffLedger& ledger,
                     Day first_paid, const PeriodScheme& scheme) {
  if (report.periods.empty() || !report.periods.back().forecast) return;
  PeriodUse& open = report.periods.back();
  UseFigures& forecast = *open.forecast;
  const Instalments due =
      InstalmentsIn(open, ledger, {first_paid, PeriodLast(open.start, scheme)});
  forecast.paid = due.amount;
  forecast.instalments = due.count;
  if (forecast.cost && !open.readings_from) {
    forecast.balance = *forecast.cost - due.amount;
  }
}

// The degree days of each period's covered days and of all of them.
void AddTemperatures(UseReport& report, const DegreeDayTable& degree_days,
                     const DayRange& covered, const PeriodScheme& scheme) {
  report.has_temperatures = true;
  for (PeriodUse& period : report.periods) {
    const DayRange days{
        std::max(period.start, covered.first),
        std::min(PeriodLast(period.start, scheme), covered.last)};
    AddDegreeDays(period, degree_days, days);
  }
  AddDegreeDays(report.total, degree_days, covered);
}

// "no tariff before 2024-01-01: 31 days without cost" where covered days
// come before the tariffs' first row.
std::optional<std::string> NoTariffNote(const ReportOptions& options,
                                        const TariffLedger& ledger,
                                        const DayRange& covered) {
  if (options.tariffs.empty()) return std::nullopt;
  const Day first_row = ledger.rows().front().from;
  if (covered.first >= first_row) return std::nullopt;
  const long long without =
      DayRange{covered.first, std::min(covered.last, first_row - days(1))}
          .DayCount();
  return "no tariff before " + DateText(first_row) + ": " +
         std::to_string(without) + (without == 1 ? " day" : " days") +
         " without cost";
}

UseReport Build(const std::vector<Reading>& readings,
                const std::vector<UseSpan>& spans, const ReportOptions& options,
                const DegreeDayTable* degree_days, std::optional<Day> from,
                std::optional<Day> to) {
  const PeriodScheme scheme(options.by, options.billing_start);
  UseReport report;
  report.by = options.by;
  report.total.name = "Total";
  const std::optional<DayRange> covered = CoveredDays(readings, from, to);
  if (!covered) return report;

  const TariffLedger ledger = PricingLedger(options, readings.front().day);
  const TariffColumns& columns = ledger.columns();
  report.has_energy = columns.factor;
  report.has_cost = columns.price || columns.per_day || columns.instalment;
  report.has_paid = options.by == PeriodKind::kBill && columns.instalment;

  std::vector<OpenPeriod> periods =
      CutPeriods(report, spans, ledger, *covered, scheme);
  AddPeriods(report, periods);
  if (report.has_paid) {
    // Instalments fall due up to the last reading, within --from/--to.
    AddPaid(report, ledger,
            {from.value_or(Day::min()),
             std::min(readings.back().day, to.value_or(Day::max()))},
            readings.front().day);
  }
  if (degree_days) AddTemperatures(report, *degree_days, *covered, scheme);
  if (auto note = NoTariffNote(options, ledger, *covered)) {
    report.notes.push_back(std::move(*note));
  }
  if (options.forecast) {
    AddForecast(report, spans, ledger, degree_days, *covered,
                readings.back().day, scheme);
    if (report.has_paid) {
      AddForecastPaid(report, ledger, from.value_or(Day::min()), scheme);
    }
  }
  return report;
}

// The day of the period a year before that matches |day| of the period
// beginning on |start|: the same weekday of the week of the same number,
// else the same date (February 28 for February 29).
Day SameDayAYearBefore(Day day, Day start, Day previous_start,
                       PeriodKind kind) {
  if (kind == PeriodKind::kWeek) return previous_start + (day - start);
  return YearBefore(day);
}

// The open period's year before holds the same days as the period counts
// so far: beside the whole period a year before, any open period would
// look far below it (December's first 16 days against all of December).
// A closed period keeps the whole one that AddPrevious gave it.
void AddOpenPrevious(UseReport& report, const std::vector<Reading>& readings,
                     const std::vector<UseSpan>& spans,
                     const ReportOptions& options,
                     const DegreeDayTable* degree_days) {
  if (report.periods.empty() || !report.last_day) return;
  const Day last_reading = readings.back().day;
  const PeriodScheme scheme(options.by, options.billing_start);
  PeriodUse& open = report.periods.back();
  if (*report.last_day != last_reading ||
      open.start != PeriodStart(last_reading, scheme) ||
      PeriodLast(last_reading, scheme) == last_reading) {
    return;
  }
  open.open_until = last_reading;
  open.previous.reset();
  open.change.reset();
  const std::optional<Day> previous_start =
      PreviousPeriodStart(open.start, scheme);
  const std::optional<DayRange> covered =
      CoveredDays(readings, options.from, options.to);
  if (!previous_start || !covered) return;
  const Day first = std::max(open.start, covered->first);
  ReportOptions same_days = options;
  same_days.compare = false;
  same_days.forecast = false;
  const UseReport before =
      Build(readings, spans, same_days, degree_days,
            SameDayAYearBefore(first, open.start, *previous_start, scheme.kind),
            SameDayAYearBefore(last_reading, open.start, *previous_start,
                               scheme.kind));
  if (before.periods.empty()) return;
  open.previous = FiguresOf(before.total);
  if (before.total.use > 0) {
    const double change =
        (open.use - before.total.use) / before.total.use * 100;
    if (std::isfinite(change)) open.change = change;
  }
}

}  // namespace

UseReport BuildReport(const std::vector<Reading>& file_readings,
                      const ReportOptions& options) {
  EventReadings applied = ApplyEvents(file_readings, options.events);
  const CountedReadings counted =
      CountReadings(applied.readings, options.events);
  const std::vector<Reading>& readings = counted.readings;
  const std::vector<UseSpan> spans = SpreadUse(readings);
  std::optional<DegreeDayTable> degree_days;
  if (!options.temperatures.empty()) {
    degree_days.emplace(options.temperatures, options.heating_limit);
  }
  const DegreeDayTable* table = degree_days ? &*degree_days : nullptr;
  UseReport report =
      Build(readings, spans, options, table, options.from, options.to);
  if (options.compare) {
    // A year before counts whatever --from and --to say.
    AddPrevious(report, Build(readings, spans, options, table, {}, {}),
                PeriodScheme(options.by, options.billing_start));
    AddOpenPrevious(report, readings, spans, options, table);
    report.has_previous = true;
  }
  for (const Day day : LoneReadings(readings)) {
    report.notes.push_back(
        DateText(day) +
        ": more than a year from the readings around it; a mistyped year?");
  }
  for (std::string& note : applied.notes) {
    report.notes.push_back(std::move(note));
  }
  for (const LeftOutReading& left_out : counted.left_out) {
    report.notes.push_back(LeftOutNote(left_out, "."));
  }
  for (std::string& note : TariffNotes(options.tariffs)) {
    report.notes.push_back(std::move(note));
  }
  report.has_events = options.has_events;
  report.units = options.units;
  const PeriodScheme scheme(options.by, options.billing_start);
  for (const Event& event : options.events.events()) {
    ReportEvent& shown = report.events.emplace_back();
    shown.event = event;
    const Day start = PeriodStart(event.day, scheme);
    const auto found = std::lower_bound(
        report.periods.begin(), report.periods.end(), start,
        [](const PeriodUse& p, Day day) { return p.start < day; });
    if (found != report.periods.end() && found->start == start) {
      shown.period = static_cast<size_t>(found - report.periods.begin());
    }
  }
  return report;
}

long long CountReportPeriods(const std::vector<Reading>& file_readings,
                             const ReportOptions& options) {
  const std::vector<Reading> readings =
      CountReadings(ApplyEvents(file_readings, options.events).readings,
                    options.events)
          .readings;
  const std::optional<DayRange> covered =
      CoveredDays(readings, options.from, options.to);
  if (!covered) return 0;
  const PeriodScheme scheme(options.by, options.billing_start);
  const TariffLedger ledger = PricingLedger(options, readings.front().day);
  long long count = 0;
  std::optional<long long> open;  // the number of the last period counted
  for (const PricedSpan& part : PriceSpans(SpreadUse(readings), ledger)) {
    const std::optional<DayRange> range = CountedDays(part, *covered);
    if (!range) continue;
    const long long first = PeriodNumber(range->first, scheme);
    const long long last = PeriodNumber(range->last, scheme);
    // A part that begins in the period the one before ended in adds to it.
    count += last - first + (open == first ? 0 : 1);
    open = last;
  }
  return count;
}

}  // namespace torvalin
