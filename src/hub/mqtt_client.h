// One connection to an MQTT broker over libmosquitto: the user and
// password, TLS checked against the system's CA store or [MQTT] CAFile
// (the certificate and the host name), a last will, messages published
// retained with QoS 1 until the broker has each, a time limit on every
// wait, and each failure as a text that says why.
#ifndef TORVALIN_HUB_MQTT_CLIENT_H_
#define TORVALIN_HUB_MQTT_CLIENT_H_

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hub/broker_url.h"
#include "hub/mqtt_discovery.h"

namespace torvalin {

struct MqttLogin {
  BrokerUrl broker;
  std::string ca_file;   // empty: the system's CA store
  std::string user;      // empty: none
  std::string password;  // never in a message
  std::string client_id;
};

// A broker to log in to and the sensors' topics there.
struct MqttTarget {
  MqttLogin login;
  SensorTopics topics;
};

// "mqtt://HOST:PORT" as messages name the broker.
std::string BrokerText(const BrokerUrl& broker);

// Whether this build's libmosquitto speaks TLS (the Windows tree's may not).
bool MqttTlsAvailable();

class MqttSession {
 public:
  // |will|: published retained by the broker when the connection is lost.
  MqttSession(const MqttLogin& login, const std::optional<MqttMessage>& will);
  ~MqttSession();  // disconnects, if connected, without waiting
  MqttSession(const MqttSession&) = delete;
  MqttSession& operator=(const MqttSession&) = delete;

  // Connects and waits for the broker's answer for up to |limit|. Throws
  // Exception "mqtt://HOST:PORT: the broker refused the user name or
  // password", "…: the broker's certificate was not trusted (…)", "…: no
  // answer within 10 seconds", "…: cannot connect (…)".
  void Connect(std::chrono::milliseconds limit);

  // Publishes each of |messages| retained with QoS 1 and waits until the
  // broker has acknowledged them all, for up to |limit|.
  void PublishAll(const std::vector<MqttMessage>& messages,
                  std::chrono::milliseconds limit);

  // Subscribes to |topic| and waits for the broker's acknowledgement.
  void Subscribe(const std::string& topic, std::chrono::milliseconds limit);

  // Runs the connection for |time|, keeping it alive; throws as Connect
  // when it is lost.
  void Run(std::chrono::milliseconds time);

  // The messages that came on the subscribed topics since the last call.
  std::vector<MqttMessage> TakeReceived();

  // Says goodbye to the broker, so that it drops the last will, and waits
  // for up to |limit| until it is sent.
  void Disconnect(std::chrono::milliseconds limit);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Connects as |login|, publishes |messages| retained, and disconnects
// cleanly; each wait has |limit|. Throws as MqttSession does.
void PublishRetained(const MqttLogin& login,
                     const std::vector<MqttMessage>& messages,
                     std::chrono::milliseconds limit);

}  // namespace torvalin

#endif  // TORVALIN_HUB_MQTT_CLIENT_H_
