/*
 * Builds the scrape text by appending one block per figure to a single string, in a fixed order.
 * Each figure is tested for presence, not for its value, so a zero is still written while a
 * missing one leaves no trace.
 */
#include "dashboard/metrics_text.h"

#include <chrono>

#include "text/decimal_number.h"

namespace torvalin {

namespace {

// |help| and |value| go in unescaped, so neither may hold a line break: it would split the line
// and spoil the text for the scraper.
void Metric(std::string& text, std::string_view name, std::string_view type,
            std::string_view help, const std::string& value) {
  text += "# HELP " + std::string(name) + " " + std::string(help) + "\n";
  text += "# TYPE " + std::string(name) + " " + std::string(type) + "\n";
  text += std::string(name) + " " + value + "\n";
}

}  // namespace

std::string MetricsText(const MetricsFigures& figures) {
  std::string text;
  if (figures.last_reading) {
    Metric(text, "torvalin_meter_reading", "gauge",
           "The meter's last reading in the CSV file.",
           FormatShortest(figures.last_reading->value));
    // The day counts whole days since 1970, so the cast is exact: 1970-01-03 is 2 days and gives
    // 172800.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        figures.last_reading->day.time_since_epoch());
    Metric(text, "torvalin_last_reading_timestamp_seconds", "gauge",
           "The day of the last reading, as its midnight in UTC.",
           std::to_string(seconds.count()));
  }
  if (figures.last_success_time) {
    Metric(text, "torvalin_last_collection_success_timestamp_seconds", "gauge",
           "When the last collection without a failed day ended.",
           std::to_string(*figures.last_success_time));
  }
  // 0 failed days is a figure too and is written as "0"; only an unset count is left out.
  if (figures.last_failed_days) {
    Metric(text, "torvalin_last_collection_failures", "gauge",
           "The days the last collection could not fetch.",
           std::to_string(*figures.last_failed_days));
  }
  if (figures.use_total) {
    Metric(text, "torvalin_use_total", "counter",
           "The use over all readings, in units of the meter.",
           FormatShortest(*figures.use_total));
  }
  if (figures.month_use) {
    Metric(text, "torvalin_month_use", "gauge",
           "This month's use up to the last reading, in units of the meter.",
           FormatShortest(*figures.month_use));
  }
  if (figures.month_cost) {
    Metric(text, "torvalin_month_cost", "gauge",
           "This month's cost up to the last reading, in the currency.",
           FormatShortest(*figures.month_cost));
  }
  return text;
}

}  // namespace torvalin
