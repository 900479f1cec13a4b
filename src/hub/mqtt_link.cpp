// The link's thread: connect, serve, and after a loss wait and connect
// again, longer each time up to half a minute.
#include "hub/mqtt_link.h"

#include <algorithm>
#include <exception>

namespace torvalin {

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Every wait on the broker: connecting, a publish's acknowledgement.
constexpr milliseconds kWaitLimit = seconds(10);
// How long the network runs between looks at what changed.
constexpr milliseconds kStep = milliseconds(200);
constexpr milliseconds kFirstRetry = seconds(1);
constexpr milliseconds kLongestRetry = seconds(30);

}  // namespace

MqttLink::MqttLink(MqttTarget target,
                   std::function<void(const std::string&)> tell)
    : target_(std::move(target)),
      tell_(std::move(tell)),
      thread_([this] { Run(); }) {}

MqttLink::~MqttLink() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void MqttLink::Publish(std::vector<MqttMessage> messages) {
  const std::lock_guard<std::mutex> lock(mutex_);
  latest_ = std::move(messages);
  ++generation_;
}

bool MqttLink::WaitOrStop(milliseconds time) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, time, [this] { return stopping_; });
}

void MqttLink::Serve(MqttSession& session) {
  const std::string hub_status = HubStatusTopic(target_.topics);
  session.Subscribe(hub_status, kWaitLimit);
  long long sent = -1;
  for (;;) {
    std::vector<MqttMessage> messages;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      if (sent != generation_) {
        messages = latest_;
        sent = generation_;
      }
    }
    if (!messages.empty()) session.PublishAll(messages, kWaitLimit);
    session.Run(kStep);
    for (const MqttMessage& message : session.TakeReceived()) {
      // The hub has started: it forgets what it found unless told again.
      if (message.topic == hub_status && message.payload == kOnline) {
        std::vector<MqttMessage> configs;
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          configs = latest_;
        }
        session.PublishAll(configs, kWaitLimit);
      }
    }
  }
}

void MqttLink::Run() {
  const MqttMessage will{.topic = StatusTopic(target_.topics),
                         .payload = std::string(kOffline)};
  const std::string broker = BrokerText(target_.login.broker);
  bool outage = false;
  milliseconds retry = kFirstRetry;
  for (;;) {
    try {
      MqttSession session(target_.login, will);
      session.Connect(kWaitLimit);
      tell_(outage ? "MQTT: connected to " + broker + " again"
                   : "MQTT: connected to " + broker);
      outage = false;
      retry = kFirstRetry;
      session.PublishAll(
          {{.topic = will.topic, .payload = std::string(kOnline)}}, kWaitLimit);
      Serve(session);
      // Stopping: the hub shows the sensors unavailable, as the will
      // would have.
      session.PublishAll({will}, kWaitLimit);
      session.Disconnect(kWaitLimit);
      return;
    } catch (const std::exception& failure) {
      if (!outage) {
        tell_(std::string("MQTT: ") + failure.what() +
              "; trying again until it answers");
      }
      outage = true;
    }
    if (WaitOrStop(retry)) return;
    retry = std::min(retry * 2, kLongestRetry);
  }
}

}  // namespace torvalin
