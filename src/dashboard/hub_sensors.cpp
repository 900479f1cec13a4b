// The snapshot's figures through the hub's pure functions to the link.
#include "dashboard/hub_sensors.h"

#include "hub/hub_figures.h"
#include "hub/mqtt_discovery.h"

namespace torvalin {

HubSensors::HubSensors(HubSensorSettings settings)
    : settings_(std::move(settings)) {}

void HubSensors::Start(const FiguresSnapshot& snapshot) {
  if (!settings_.target) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!link_) {
      link_ = std::make_unique<MqttLink>(
          *settings_.target,
          settings_.tell ? settings_.tell : [](const std::string&) {});
    }
  }
  Publish(snapshot);
}

void HubSensors::Publish(const FiguresSnapshot& snapshot) {
  if (!settings_.target || !snapshot.failure.empty()) return;
  std::vector<MqttMessage> messages = SensorMessages(
      settings_.target->topics,
      BuildHubFigures(snapshot.readings, snapshot.options, snapshot.today));
  const std::lock_guard<std::mutex> lock(mutex_);
  if (link_) link_->Publish(std::move(messages));
}

void HubSensors::Stop() {
  std::unique_ptr<MqttLink> link;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    link = std::move(link_);
  }
  // The link says "offline" and its thread ends here, outside the lock.
}

}  // namespace torvalin
