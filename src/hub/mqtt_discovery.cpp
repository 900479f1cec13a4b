// The sensors in one table, and their configs and state as JSON text.
#include "hub/mqtt_discovery.h"

#include <array>
#include <cmath>
#include <optional>

#include "text/decimal_number.h"
#include "text/markup_escape.h"

namespace torvalin {

namespace {

// What a sensor's figure is measured in.
enum class Measure { kUse, kEnergy, kMoney, kPrice, kTime, kDays };

struct Sensor {
  // Also part of the unique id, so a changed key makes a new sensor in the hub. It must be a plain
  // identifier, because the value template uses it as a member name, and FigureOf must know it.
  std::string_view key;  // of the state's JSON and the config's topic
  std::string_view name;
  Measure measure;
  std::string_view device_class;  // empty: none
  std::string_view state_class;   // empty: none
};

// The hub's energy dashboard takes a gas sensor and a cost sensor that
// only grow, or are totals; a forecast is no total.
constexpr std::array<Sensor, 9> kSensors = {{
    {"reading", "Reading", Measure::kUse, "gas", "total_increasing"},
    {"energy", "Energy", Measure::kEnergy, "energy", "total_increasing"},
    {"month_cost", "Cost this month", Measure::kMoney, "monetary", "total"},
    {"billing_year_cost", "Cost this billing year", Measure::kMoney, "monetary",
     "total"},
    {"billing_year_balance", "Balance this billing year", Measure::kMoney,
     "monetary", "total"},
    {"month_forecast_cost", "Forecast cost this month", Measure::kMoney,
     "monetary", ""},
    {"price", "Price per kWh", Measure::kPrice, "", "measurement"},
    {"newest_value", "Newest good value", Measure::kTime, "timestamp", ""},
    {"days_since", "Days since the newest good value", Measure::kDays,
     "duration", "measurement"},
}};

// The hub's gas sensors take only these units; a reading in another has
// no device class, so that the hub still shows it.
bool GasUnit(std::string_view unit) {
  return unit == "m³" || unit == "ft³" || unit == "CCF";
}

// An empty text means no unit, and Config then leaves the member out. The price joins two units:
// "EUR" and "kWh" give "EUR/kWh".
std::string UnitOf(Measure measure, const ReportUnits& units) {
  switch (measure) {
    case Measure::kUse:
      return units.use;
    case Measure::kEnergy:
      return units.energy;
    case Measure::kMoney:
      return units.currency;
    case Measure::kPrice:
      return units.currency + "/" + units.energy;
    case Measure::kDays:
      return "d";
    case Measure::kTime:
      break;
  }
  return "";
}

// Serves as both the unique id and a part of the config's topic, such as
// "torvalin_gas_month_cost". It has to stay the same from run to run, or the hub takes the sensor
// for another one.
std::string ObjectId(const SensorTopics& topics, const Sensor& sensor) {
  return "torvalin_" + topics.name + "_" + std::string(sensor.key);
}

// |json| goes in as it is and must already be valid JSON: a string has to pass through JsonString
// first, while a number or null is given bare.
std::string Member(std::string_view key, std::string_view json) {
  return JsonString(key) + ": " + std::string(json);
}

std::string Config(const SensorTopics& topics, const ReportUnits& units,
                   const Sensor& sensor) {
  std::string json = "{";
  json += Member("name", JsonString(sensor.name));
  json += ", " + Member("unique_id", JsonString(ObjectId(topics, sensor)));
  json += ", " + Member("state_topic", JsonString(StateTopic(topics)));
  // Picks this sensor's figure out of the shared state, for example value_json.month_cost.
  // SensorState writes its members under the same keys.
  json += ", " +
          Member("value_template", JsonString("{{ value_json." +
                                              std::string(sensor.key) + " }}"));
  // No payloads are named here, so the hub's defaults "online" and "offline" apply, which kOnline
  // and kOffline match.
  json += ", " + Member("availability_topic", JsonString(StatusTopic(topics)));
  // Concerns the reading alone. In litres, for example, it loses the device class "gas" but keeps
  // its state class and its unit.
  const bool gas_without_unit =
      sensor.measure == Measure::kUse && !GasUnit(units.use);
  if (!sensor.device_class.empty() && !gas_without_unit) {
    json += ", " + Member("device_class", JsonString(sensor.device_class));
  }
  // The forecast and the timestamp have no state class. The member is left out for them, as an
  // empty string is not a value the hub knows.
  if (!sensor.state_class.empty()) {
    json += ", " + Member("state_class", JsonString(sensor.state_class));
  }
  const std::string unit = UnitOf(sensor.measure, units);
  if (!unit.empty()) {
    json += ", " + Member("unit_of_measurement", JsonString(unit));
  }
  if (sensor.measure == Measure::kMoney) {
    json += ", " + Member("suggested_display_precision", "2");
  }
  // The identifier is the same in each sensor's config, which makes the hub show them as one
  // device. Another |topics.name| gives another device.
  json +=
      ", " +
      Member("device",
             "{" +
                 Member("identifiers",
                        "[" + JsonString("torvalin_" + topics.name) + "]") +
                 ", " + Member("name", JsonString("Torvalin " + topics.name)) +
                 ", " + Member("manufacturer", JsonString("Torvalin")) + ", " +
                 Member("model", JsonString("Gas meter")) + ", " +
                 Member("sw_version", JsonString(topics.version)) + "}");
  json +=
      ", " + Member("origin",
                    "{" + Member("name", JsonString("Torvalin")) + ", " +
                        Member("sw_version", JsonString(topics.version)) + "}");
  return json + "}";
}

// Returns JSON text, with a bare null for a missing figure. 12.3456 with 2 decimals becomes
// 1234.56, is rounded to 1235, and goes on as 12.35.
std::string Number(const std::optional<double>& value, int decimals) {
  if (!value) return "null";
  const double scale = std::pow(10.0, decimals);
  return FormatShortest(std::round(*value * scale) / scale);
}

// "2026-12-17T00:00:00+01:00": the newest day's local midnight.
std::string Timestamp(Day day, int offset_minutes) {
  // The sign is written apart from the digits, so these are taken from the magnitude: -90 gives 90
  // and then "-01:30".
  const int magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  std::string text = DateText(day) + "T00:00:00";
  text += offset_minutes < 0 ? '-' : '+';
  // Holds for 0 to 99 only, as it writes exactly two digits: 5 gives "05".
  const auto two = [](int value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
  };
  return text + two(magnitude / 60) + ":" + two(magnitude % 60);
}

// Gives the figure as JSON text, ready for Member; the date is the one quoted string among them.
// The branches must match the keys of kSensors.
std::string FigureOf(const Sensor& sensor, const HubFigures& figures) {
  if (sensor.key == "reading") return Number(figures.reading, 6);
  if (sensor.key == "energy") return Number(figures.energy_total, 3);
  if (sensor.key == "month_cost") return Number(figures.month_cost, 2);
  if (sensor.key == "billing_year_cost") {
    return Number(figures.billing_year_cost, 2);
  }
  if (sensor.key == "billing_year_balance") {
    return Number(figures.billing_year_balance, 2);
  }
  if (sensor.key == "month_forecast_cost") {
    return Number(figures.month_forecast_cost, 2);
  }
  if (sensor.key == "price") return Number(figures.price_per_kwh, 6);
  if (sensor.key == "newest_value") {
    return figures.newest_day
               ? JsonString(Timestamp(*figures.newest_day,
                                      figures.newest_utc_offset_minutes))
               : "null";
  }
  // Reached by whatever key was not matched above, so a new row in kSensors needs its own branch
  // before this line, or it would show the days.
  return figures.days_since ? std::to_string(*figures.days_since) : "null";
}

}  // namespace

std::string DefaultTopic(std::string_view name) {
  return "torvalin/" + std::string(name);
}

// Config names this topic and SensorMessages publishes to it. Both must go through this function,
// or the hub would wait for "online" on a topic nobody writes.
std::string StatusTopic(const SensorTopics& topics) {
  return topics.topic + "/status";
}

std::string StateTopic(const SensorTopics& topics) {
  return topics.topic + "/state";
}

std::string HubStatusTopic(const SensorTopics& topics) {
  return topics.discovery_prefix + "/status";
}

// One message for each row of kSensors, in the table's order. With the default topics the price
// goes to "homeassistant/sensor/torvalin_gas_price/config".
std::vector<MqttMessage> DiscoveryConfigs(const SensorTopics& topics,
                                          const ReportUnits& units) {
  std::vector<MqttMessage> configs;
  for (const Sensor& sensor : kSensors) {
    configs.push_back({.topic = topics.discovery_prefix + "/sensor/" +
                                ObjectId(topics, sensor) + "/config",
                       .payload = Config(topics, units, sensor)});
  }
  return configs;
}

// Each key of the table is written even without a figure, so that no value template meets a
// missing member.
MqttMessage SensorState(const SensorTopics& topics, const HubFigures& figures) {
  std::string json = "{";
  for (const Sensor& sensor : kSensors) {
    // A length of 1 means that only the opening brace is there, so the first member gets no comma
    // before it.
    if (json.size() > 1) json += ", ";
    json += Member(sensor.key, FigureOf(sensor, figures));
  }
  return {.topic = StateTopic(topics), .payload = json + "}"};
}

// The order matters: the configs tell the hub which topics to listen to, and "online" comes last,
// so that the sensors turn available only after their state has been sent.
std::vector<MqttMessage> SensorMessages(const SensorTopics& topics,
                                        const HubFigures& figures) {
  std::vector<MqttMessage> messages = DiscoveryConfigs(topics, figures.units);
  messages.push_back(SensorState(topics, figures));
  messages.push_back(
      {.topic = StatusTopic(topics), .payload = std::string(kOnline)});
  return messages;
}

}  // namespace torvalin
