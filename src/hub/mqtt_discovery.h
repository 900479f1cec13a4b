// What Home Assistant's MQTT discovery reads: a retained config per sensor
// under <prefix>/sensor/torvalin_<name>_<sensor>/config, naming the one
// JSON state on <topic>/state and the availability on <topic>/status.
#ifndef TORVALIN_HUB_MQTT_DISCOVERY_H_
#define TORVALIN_HUB_MQTT_DISCOVERY_H_

#include <string>
#include <string_view>
#include <vector>

#include "hub/hub_figures.h"
#include "report/report_units.h"

namespace torvalin {

inline constexpr std::string_view kDefaultDiscoveryPrefix = "homeassistant";
inline constexpr std::string_view kOnline = "online";
inline constexpr std::string_view kOffline = "offline";

// Where the sensors go: [HOMEASSISTANT] Name, [MQTT] Topic and
// DiscoveryPrefix, and the version the origin names.
struct SensorTopics {
  std::string name = "gas";
  std::string topic = "torvalin/gas";
  std::string discovery_prefix = std::string(kDefaultDiscoveryPrefix);
  std::string version;
};

// "torvalin/<name>", the topic without [MQTT] Topic.
std::string DefaultTopic(std::string_view name);

struct MqttMessage {
  std::string topic;
  std::string payload;
};

// <topic>/status, <topic>/state and <prefix>/status, where the hub says
// "online" when it starts.
std::string StatusTopic(const SensorTopics& topics);
std::string StateTopic(const SensorTopics& topics);
std::string HubStatusTopic(const SensorTopics& topics);

// Each sensor's discovery config, in a fixed order: the reading, the
// energy, this month's cost, this billing year's cost and balance, the
// month's forecast cost, today's price, the newest good value's date and
// the days since it.
std::vector<MqttMessage> DiscoveryConfigs(const SensorTopics& topics,
                                          const ReportUnits& units);

// The one JSON state the configs' value templates read: every figure by
// its sensor's key, null where there is none.
MqttMessage SensorState(const SensorTopics& topics, const HubFigures& figures);

// The configs, then the state, then "online" on the status topic: what
// `publish` sends and `serve` sends once connected.
std::vector<MqttMessage> SensorMessages(const SensorTopics& topics,
                                        const HubFigures& figures);

}  // namespace torvalin

#endif  // TORVALIN_HUB_MQTT_DISCOVERY_H_
