// serve's live sensors in the hub: the figures of each new snapshot of the
// report, as Home Assistant's discovery configs and state, handed to the
// broker's kept connection, at the start and after each collection.
#ifndef TORVALIN_DASHBOARD_HUB_SENSORS_H_
#define TORVALIN_DASHBOARD_HUB_SENSORS_H_

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "dashboard/report_cache.h"
#include "hub/mqtt_client.h"
#include "hub/mqtt_link.h"

namespace torvalin {

// [MQTT] as serve has it: none without a Broker; |tell| gets the lines
// for the user (an outage, the connection back).
struct HubSensorSettings {
  std::optional<MqttTarget> target;
  std::function<void(const std::string&)> tell;
};

class HubSensors {
 public:
  explicit HubSensors(HubSensorSettings settings);

  // Connects (on a thread of its own) and publishes |snapshot|'s figures;
  // nothing without a broker.
  void Start(const FiguresSnapshot& snapshot);
  // Publishes |snapshot|'s figures; none of files that could not be read.
  void Publish(const FiguresSnapshot& snapshot);
  // Says "offline" and disconnects; Publish does nothing after it.
  void Stop();

 private:
  const HubSensorSettings settings_;
  std::mutex mutex_;  // guards link_
  std::unique_ptr<MqttLink> link_;
};

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_HUB_SENSORS_H_
