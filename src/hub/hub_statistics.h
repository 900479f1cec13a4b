// Home Assistant's long-term statistics made from the report's days: one
// row a day from local midnight, each holding the running total from the
// first day of the use, the energy or the cost, and the reading for the
// use; and the recorder's import messages that carry them, in batches.
// Pure functions: the day's UTC offset is handed in.
#ifndef TORVALIN_HUB_HUB_STATISTICS_H_
#define TORVALIN_HUB_HUB_STATISTICS_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "readings/readings.h"
#include "report/use_report.h"

namespace torvalin {

// The source of every statistic, the part of its id before the colon.
inline constexpr std::string_view kHubSource = "torvalin";

// The rows the hub's WebSocket API is sent in one message: some 35 kB of
// JSON, well within the message size the hub takes.
inline constexpr std::size_t kHubBatchRows = 500;

// The local UTC offset at the start of a day.
using UtcOffsetOfDay = std::function<std::chrono::minutes(Day)>;

struct HubRow {
  Day day{};
  std::string start;  // "2026-03-29T00:00:00+01:00"
  double sum = 0;
  std::optional<double> state;  // the day's reading, for the use alone
};

struct HubStatistic {
  std::string statistic_id;               // "torvalin:gas_volume"
  std::string name;                       // "Torvalin gas volume"
  std::string unit;                       // "m³", "kWh", "EUR"
  std::optional<std::string> unit_class;  // "volume", "energy"; none
  std::vector<HubRow> rows;               // in day order
};

// "2026-03-29T00:00:00+01:00": local midnight of |day| with |offset|.
std::string HubStartText(Day day, std::chrono::minutes offset);

// The statistics of the report that |readings| and |options| make by day
// (under its events, misreads left out, priced by its tariffs), named
// "torvalin:<name>_volume", "_energy" and "_cost": the use always, the
// energy and the cost where the report has them.
std::vector<HubStatistic> BuildHubStatistics(
    const std::vector<Reading>& readings, const ReportOptions& options,
    std::string_view name, const UtcOffsetOfDay& offset_of);

// The metadata the recorder's import takes for |statistic|.
nlohmann::json HubMetadata(const HubStatistic& statistic);

// The recorder/import_statistics message of |statistic|'s rows from
// |first|, at most kHubBatchRows of them, without its id.
nlohmann::json HubImportMessage(const HubStatistic& statistic,
                                std::size_t first);

// Every import message of |statistics|, in order, without ids.
std::vector<nlohmann::json> HubImportMessages(
    const std::vector<HubStatistic>& statistics);

}  // namespace torvalin

#endif  // TORVALIN_HUB_HUB_STATISTICS_H_
