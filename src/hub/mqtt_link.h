// serve's one connection to the broker, kept open on a thread of its own:
// "offline" on the status topic as its last will, "online" once
// connected, the latest configs and state whenever they change, and the
// configs again when the hub says "online". A broker that is down is
// tried again and again; each outage is told once.
#ifndef TORVALIN_HUB_MQTT_LINK_H_
#define TORVALIN_HUB_MQTT_LINK_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hub/mqtt_client.h"

namespace torvalin {

class MqttLink {
 public:
  // |tell| gets each line for the user (an outage, the connection back),
  // on the link's thread.
  MqttLink(MqttTarget target, std::function<void(const std::string&)> tell);
  // Says "offline", disconnects and ends the thread.
  ~MqttLink();
  MqttLink(const MqttLink&) = delete;
  MqttLink& operator=(const MqttLink&) = delete;

  // The messages to publish (SensorMessages), now if connected, else once
  // the connection is there; they replace any not yet sent.
  void Publish(std::vector<MqttMessage> messages);

 private:
  void Run();
  // Connected: publishes what changed and answers the hub until the
  // connection is lost (throws) or the link stops.
  void Serve(MqttSession& session);
  // Waits |time| or until the link stops; true when it stops.
  bool WaitOrStop(std::chrono::milliseconds time);

  const MqttTarget target_;
  const std::function<void(const std::string&)> tell_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::vector<MqttMessage> latest_;
  long long generation_ = 0;  // of latest_
  std::thread thread_;        // last: it starts once the rest is there
};

}  // namespace torvalin

#endif  // TORVALIN_HUB_MQTT_LINK_H_
