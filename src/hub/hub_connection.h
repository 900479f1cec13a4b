// One session with Home Assistant's WebSocket API: connected, the token
// given and taken, then calls that each await the result of their own id.
// Boost.Beast does the framing and Boost.Asio the sockets, TLS with
// OpenSSL; their headers are compiled in this module's one source file.
#ifndef TORVALIN_HUB_HUB_CONNECTION_H_
#define TORVALIN_HUB_HUB_CONNECTION_H_

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "hub/hub_settings.h"

namespace torvalin {

// A failure of the session; its text is what the user sees.
class HubFailure : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Whether this build speaks wss:// (OpenSSL); the Windows build does not.
bool HubTlsAvailable();

struct HubSessionSettings {
  HubAddress address;
  std::string token;
  std::string ca_file;  // empty: the system's store
  // The longest wait for the connection, the hub's answer to the token
  // and each result.
  std::chrono::milliseconds time_limit{std::chrono::seconds(60)};
};

class HubSession {
 public:
  // Connects and authenticates; throws HubFailure naming the address when
  // the hub cannot be reached or does not answer in time, and "the hub
  // refused the token (its message)" for auth_invalid.
  explicit HubSession(const HubSessionSettings& settings);
  ~HubSession();
  HubSession(const HubSession&) = delete;
  HubSession& operator=(const HubSession&) = delete;

  // Sends |message| with the next id and gives the hub's result message
  // of that id, the messages between skipped. Throws HubFailure when the
  // connection fails or no result comes in time.
  nlohmann::json Call(nlohmann::json message);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace torvalin

#endif  // TORVALIN_HUB_HUB_CONNECTION_H_
