// The discovery configs Home Assistant reads and the state their value
// templates take their figures from.
#include "hub/mqtt_discovery.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "support/reading_lines.h"

namespace torvalin {
namespace {

using nlohmann::json;
using testing::D;

// The name, topic and prefix all differ, so a message built from the wrong one fails: "house" goes
// into the ids and config topics, "home/gas" stands before /state and /status, and "ha" before
// /sensor and the hub's own /status.
SensorTopics Topics() {
  SensorTopics topics;
  topics.name = "house";
  topics.topic = "home/gas";
  topics.discovery_prefix = "ha";
  topics.version = "1.2.3";
  return topics;
}

// The config of |key| among |configs|, parsed; null when there is none.
json ConfigOf(const std::vector<MqttMessage>& configs, const std::string& key) {
  for (const MqttMessage& config : configs) {
    // The whole topic is compared, so a config under another prefix or name counts as missing.
    if (config.topic == "ha/sensor/torvalin_house_" + key + "/config") {
      return json::parse(config.payload);
    }
  }
  return nullptr;
}

// Looks up one config per row by its key. A member the config lacks reads as "", so an empty
// string in the table stands for a class or unit that is left out, as the forecast's state class
// is.
TEST(MqttDiscoveryTest, EachSensorHasItsClassesAndUnit) {
  struct Case {
    const char* key;
    const char* device_class;  // "" for none
    const char* state_class;
    const char* unit;
  };
  const Case cases[] = {
      {"reading", "gas", "total_increasing", "m³"},
      {"energy", "energy", "total_increasing", "kWh"},
      {"month_cost", "monetary", "total", "CHF"},
      {"billing_year_cost", "monetary", "total", "CHF"},
      {"billing_year_balance", "monetary", "total", "CHF"},
      {"month_forecast_cost", "monetary", "", "CHF"},
      {"price", "", "measurement", "CHF/kWh"},
      {"newest_value", "timestamp", "", ""},
      {"days_since", "duration", "measurement", "d"},
  };
  ReportUnits units;
  // Only the currency is set, and the costs and the price per kWh must follow it. The reading's m³
  // is the default of ReportUnits.
  units.currency = "CHF";
  const std::vector<MqttMessage> configs = DiscoveryConfigs(Topics(), units);
  // Together with the lookup of each key below, equal counts show that no sensor lacks a row here,
  // so a new sensor needs a new row.
  EXPECT_EQ(configs.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const json config = ConfigOf(configs, c.key);
    // Ends the test at a missing config, since the lookups below need an object.
    ASSERT_TRUE(config.is_object());
    const auto text = [&config](const char* member) {
      // The config is const, and operator[] on a const json must not be given a key it lacks, so
      // contains comes first.
      return config.contains(member) ? config[member].get<std::string>()
                                     : std::string();
    };
    EXPECT_EQ(text("device_class"), c.device_class);
    EXPECT_EQ(text("state_class"), c.state_class);
    EXPECT_EQ(text("unit_of_measurement"), c.unit);
    EXPECT_EQ(text("unique_id"), std::string("torvalin_house_") + c.key);
    EXPECT_EQ(text("state_topic"), "home/gas/state");
    EXPECT_EQ(text("availability_topic"), "home/gas/status");
    EXPECT_EQ(text("value_template"),
              std::string("{{ value_json.") + c.key + " }}");
    EXPECT_EQ(config["device"]["identifiers"], json::array({"torvalin_house"}));
    EXPECT_EQ(config["device"]["manufacturer"], "Torvalin");
    EXPECT_EQ(config["origin"]["name"], "Torvalin");
    EXPECT_EQ(config["origin"]["sw_version"], "1.2.3");
    EXPECT_FALSE(text("name").empty());
  }
}

// Only the device class depends on the unit: with L or kWh it is left out, while the unit itself
// and the state class stay.
TEST(MqttDiscoveryTest, AReadingInAUnitTheHubsGasSensorLacksHasNoGasClass) {
  const struct {
    const char* unit;
    bool gas;
  } cases[] = {
      {"m³", true}, {"ft³", true}, {"CCF", true}, {"L", false}, {"kWh", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    ReportUnits units;
    units.use = c.unit;
    const json config = ConfigOf(DiscoveryConfigs(Topics(), units), "reading");
    EXPECT_EQ(config.contains("device_class"), c.gas);
    EXPECT_EQ(config["unit_of_measurement"], c.unit);
    EXPECT_EQ(config["state_class"], "total_increasing");
  }
}

TEST(MqttDiscoveryTest, TheStateHoldsEveryFigureByItsSensorsKey) {
  // Several figures have more digits than the state keeps, to pin the rounding: energy 5000.1234
  // becomes 5000.123, the month's cost 12.345 becomes 12.35 and the balance -20.004 becomes -20.
  // The price keeps its four decimals, 0.1234.
  HubFigures figures;
  figures.reading = 1234.567;
  figures.newest_day = D("2026-03-29");
  figures.days_since = 2;
  figures.energy_total = 5000.1234;
  figures.month_cost = 12.345;
  figures.billing_year_cost = 300.5;
  figures.billing_year_balance = -20.004;
  figures.price_per_kwh = 0.1234;
  // No forecast: its sensor's figure is null, which the hub shows as
  // unknown.
  struct Case {
    const char* name;
    int offset;
    const char* timestamp;
  };
  // The offset is in minutes and its sign covers hours and minutes together: -210 is 3 hours 30
  // minutes west, written -03:30.
  const Case cases[] = {
      {"east of UTC", 120, "2026-03-29T00:00:00+02:00"},
      {"UTC", 0, "2026-03-29T00:00:00+00:00"},
      {"west of UTC by a part of an hour", -210, "2026-03-29T00:00:00-03:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    figures.newest_utc_offset_minutes = c.offset;
    const MqttMessage state = SensorState(Topics(), figures);
    EXPECT_EQ(state.topic, "home/gas/state");
    const json values = json::parse(state.payload);
    EXPECT_DOUBLE_EQ(values["reading"].get<double>(), 1234.567);
    EXPECT_DOUBLE_EQ(values["energy"].get<double>(), 5000.123);
    EXPECT_DOUBLE_EQ(values["month_cost"].get<double>(), 12.35);
    EXPECT_DOUBLE_EQ(values["billing_year_cost"].get<double>(), 300.5);
    EXPECT_DOUBLE_EQ(values["billing_year_balance"].get<double>(), -20.0);
    EXPECT_TRUE(values["month_forecast_cost"].is_null());
    EXPECT_DOUBLE_EQ(values["price"].get<double>(), 0.1234);
    EXPECT_EQ(values["newest_value"], c.timestamp);
    EXPECT_EQ(values["days_since"], 2);
  }
}

// Uses figures that are all unset, so each key a config's template names must still be in the
// state, as null. The order matters here: the configs come first, then the state, and the "online"
// status last.
TEST(MqttDiscoveryTest, EveryConfigsKeyIsInTheState) {
  const SensorTopics topics = Topics();
  const std::vector<MqttMessage> messages =
      SensorMessages(topics, HubFigures{});
  const json state = json::parse(messages.at(messages.size() - 2).payload);
  std::set<std::string> ids;
  for (std::size_t i = 0; i + 2 < messages.size(); ++i) {
    const json config = json::parse(messages[i].payload);
    ids.insert(config["unique_id"].get<std::string>());
    const std::string key = config["value_template"].get<std::string>();
    // Cuts the key out of its template: "{{ value_json." is 14 characters and " }}" is 3, 17 in
    // all. "{{ value_json.price }}" has 22, which leaves the 5 of "price".
    const std::string member = key.substr(14, key.size() - 17);
    EXPECT_TRUE(state.contains(member)) << member;
    EXPECT_TRUE(state[member].is_null()) << member;
  }
  // A set drops duplicates, so equal sizes mean that no two sensors share a unique_id.
  EXPECT_EQ(ids.size(), messages.size() - 2);
  EXPECT_EQ(messages.back().topic, "home/gas/status");
  EXPECT_EQ(messages.back().payload, "online");
  EXPECT_EQ(HubStatusTopic(topics), "ha/status");
  EXPECT_EQ(DefaultTopic("gas"), "torvalin/gas");
}

}  // namespace
}  // namespace torvalin
