// torvalin-cli report's work on 100 years of daily readings (36,500 rows):
// reading the CSV file, spreading the use, the periods, the formats and the
// chart, and the same under a ledger of 200 rows and 36,500 daily
// temperatures with the year before and the forecast.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "readings/readings.h"
#include "readings_file_maker.h"
#include "report/report_formats.h"
#include "report/tariff_ledger.h"
#include "report/temperatures.h"
#include "report/use_chart.h"
#include "report/use_report.h"

namespace torvalin {
namespace {

constexpr long long kRows = 36500;

std::string ReadingsPath() {
  const char* path = std::getenv("TORVALIN_BENCH_READINGS");
  const std::string file =
      path != nullptr ? path : "/tmp/torvalin-bench-readings.csv";
  if (std::FILE* existing = std::fopen(file.c_str(), "rb")) {
    std::fclose(existing);
  } else {
    bench::MakeReadingsFile(file, kRows);
  }
  return file;
}

// The whole report as the command gives it, from the file to the text.
void Report(benchmark::State& state, PeriodKind by, ReportFormat format) {
  const std::string path = ReadingsPath();
  ReportOptions options;
  options.by = by;
  options.factor = 10.5;
  options.price = 0.12;
  for (auto _ : state) {
    const UseReport report = BuildReport(LoadReadings(path), options);
    benchmark::DoNotOptimize(FormatReport(report, format, ","));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ReportByMonthTable(benchmark::State& state) {
  Report(state, PeriodKind::kMonth, ReportFormat::kTable);
}
void BM_ReportByDayJson(benchmark::State& state) {
  Report(state, PeriodKind::kDay, ReportFormat::kJson);
}
BENCHMARK(BM_ReportByMonthTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportByDayJson)->Unit(benchmark::kMillisecond);

// A price or factor change every half year, as 200 rows of a ledger.
TariffLedger TwoHundredRows(Day first) {
  TariffLedgerReader reader("Tariffs.csv");
  reader.AddLine("From;CalorificValue;ZNumber;Price;PerDay;Instalment");
  Day from = first;
  for (int row = 0; row < 200; ++row) {
    const std::string price = "0," + std::to_string(10 + row % 7);
    reader.AddLine(DateText(from) + ";11," + std::to_string(row % 10) +
                   ";0,95;" + price + ";0,4;" + std::to_string(80 + row % 5));
    from = MonthsOn(from, 6);
  }
  return reader.Finish();
}

// A temperature for each day the readings cover: a yearly curve.
TemperatureSeries DailyTemperatures(Day first, long long count) {
  TemperaturesReader reader("Temperatures.csv");
  reader.AddLine("Date;Temperature");
  for (long long i = 0; i < count; ++i) {
    const double mean = 9 - 9 * std::cos(6.2832 * static_cast<double>(i) / 365);
    reader.AddLine(DateText(first + std::chrono::days(i)) + ";" +
                   std::to_string(mean));
  }
  return reader.Finish();
}

// What a bill check asks for: billing years or months, each beside the
// year before, with the weather, and the open period's forecast.
void PricedReport(benchmark::State& state, PeriodKind by) {
  const std::string path = ReadingsPath();
  ReportOptions options;
  options.by = by;
  options.billing_start = std::chrono::September / 1;
  const Day first = LoadReadings(path).front().day;
  options.tariffs = TwoHundredRows(first);
  options.temperatures = DailyTemperatures(first, kRows);
  options.compare = true;
  options.forecast = true;
  for (auto _ : state) {
    const UseReport report = BuildReport(LoadReadings(path), options);
    benchmark::DoNotOptimize(FormatReport(report, ReportFormat::kJson, ","));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_LedgerCompareForecastByMonth(benchmark::State& state) {
  PricedReport(state, PeriodKind::kMonth);
}
void BM_LedgerCompareForecastByBill(benchmark::State& state) {
  PricedReport(state, PeriodKind::kBill);
}
BENCHMARK(BM_LedgerCompareForecastByMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LedgerCompareForecastByBill)->Unit(benchmark::kMillisecond);

// The chart of its last 1,000 months, the most a chart draws.
void BM_ChartByMonth(benchmark::State& state) {
  const std::vector<Reading> readings = LoadReadings(ReadingsPath());
  ReportOptions options;
  options.from =
      MonthsOn(readings.back().day, -static_cast<int>(kMaxChartPeriods - 1));
  const UseReport report = BuildReport(readings, options);
  for (auto _ : state) {
    benchmark::DoNotOptimize(UseChartSvg(report, {"Values.csv", ","}));
  }
}
BENCHMARK(BM_ChartByMonth)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvalin

BENCHMARK_MAIN();
