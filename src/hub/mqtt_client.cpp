// libmosquitto driven from the calling thread: mosquitto_loop with a
// deadline, its callbacks noting what the broker said.
#include "hub/mqtt_client.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "platform/errors.h"

namespace torvalin {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// The library's sockets and TLS, set up while a session needs them
// (mosquitto_lib_init counts its users).
class LibraryUse {
 public:
  LibraryUse() { mosquitto_lib_init(); }
  ~LibraryUse() { mosquitto_lib_cleanup(); }
  // A copy would run the cleanup without an init of its own and upset the library's count.
  LibraryUse(const LibraryUse&) = delete;
  LibraryUse& operator=(const LibraryUse&) = delete;
};

struct MosquittoDeleter {
  // The client comes from mosquitto_new, so it has to go back through the library and not through
  // delete.
  void operator()(mosquitto* client) const { mosquitto_destroy(client); }
};

// Rounds up to whole seconds, so that a short limit is not shown as 0: 1500 ms gives "2 seconds",
// 1 ms gives "1 second".
std::string SecondsText(milliseconds limit) {
  const long long seconds = (limit.count() + 999) / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

// What the callbacks note and the session's methods wait for. The library holds a pointer to it,
// so it must not move while the client lives; MqttSession keeps it on the heap for that. |library|
// is declared before |client|, so the client is destroyed first and the library cleaned up after
// it.
struct MqttSession::State {
  LibraryUse library;
  std::string broker;  // BrokerText
  std::string host;
  int port = 0;
  std::unique_ptr<mosquitto, MosquittoDeleter> client;
  bool connected = false;
  std::optional<int> refused;  // the CONNACK's code, when not 0
  // Set by the disconnect callback and not cleared again, so a session serves one connection; a
  // new one needs a new session.
  bool lost = false;
  std::set<int> unacknowledged;  // message ids sent, not acknowledged
  // The id of the SUBSCRIBE still waiting for its answer; empty when none is.
  std::optional<int> subscription;
  std::string tls_failure;  // the library's log line of a TLS failure
  std::vector<MqttMessage> received;

  [[noreturn]] void Fail(const std::string& why) const {
    throw Exception(broker + ": " + why);
  }

  // Why the connection failed, from what the library logged and said.
  [[noreturn]] void FailWith(int rc) const {
    // The most telling cause comes first. A failed handshake or a refusal also ends in a closed
    // connection, so testing for that earlier would hide the real reason.
    if (!tls_failure.empty()) {
      if (tls_failure.find("certificate verify failed") != std::string::npos) {
        Fail("the broker's certificate was not trusted (" + tls_failure + ")");
      }
      Fail("the TLS handshake failed (" + tls_failure + ")");
    }
    if (refused) {
      // In MQTT 3.1.1, 4 is a bad user name or password and 5 is not authorized.
      if (*refused == 4 || *refused == 5) {
        Fail("the broker refused the user name or password");
      }
      Fail("the broker refused the connection (" +
           std::string(mosquitto_connack_string(*refused)) + ")");
    }
    // The reason is in errno here, so no other call that may change it should come between the
    // failed library call and this line.
    if (rc == MOSQ_ERR_ERRNO) {
      Fail("cannot connect (" + std::string(std::strerror(errno)) + ")");
    }
    if (rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_NO_CONN || lost) {
      Fail("the broker closed the connection");
    }
    Fail("cannot connect (" + std::string(mosquitto_strerror(rc)) + ")");
  }

  // Runs the network until |done| or |limit| has passed.
  template <typename Done>
  void LoopUntil(Done done, milliseconds limit, const char* waiting_for) {
    // |done| is tested before anything else, so a wait already fulfilled returns without touching
    // the network. The steady clock keeps the limit right when the system's time is changed.
    const auto deadline = steady_clock::now() + limit;
    while (!done()) {
      // The callbacks can note a refusal or a loss while mosquitto_loop itself reports success, so
      // both are looked at on each pass. FailWith names the refusal first if there is one.
      if (refused || lost) FailWith(MOSQ_ERR_CONN_LOST);
      const auto left = std::chrono::duration_cast<milliseconds>(
          deadline - steady_clock::now());
      if (left <= milliseconds(0)) {
        Fail(std::string("no answer ") + waiting_for + " within " +
             SecondsText(limit));
      }
      // Waits at most 100 ms at a time, so that |done| and the deadline are looked at again soon:
      // with 30000 ms left it waits up to 100, with 40 left up to 40.
      const int rc = mosquitto_loop(
          client.get(),
          static_cast<int>(std::min<long long>(left.count(), 100)), 1);
      if (rc != MOSQ_ERR_SUCCESS) FailWith(rc);
    }
  }
};

namespace {

// |data| is the pointer the constructor gave to mosquitto_new, and must be a State.
MqttSession::State& StateOf(void* data) {
  return *static_cast<MqttSession::State*>(data);
}

}  // namespace

std::string BrokerText(const BrokerUrl& broker) {
  const bool v6 = broker.host.find(':') != std::string::npos;
  return std::string(broker.tls ? "mqtts://" : "mqtt://") +
         (v6 ? "[" + broker.host + "]" : broker.host) + ":" +
         std::to_string(broker.port);
}

// Tries a TLS setting on a throwaway client, without connecting. Only "not supported" counts as a
// no; another error still shows that the library knows TLS.
bool MqttTlsAvailable() {
  const LibraryUse library;
  std::unique_ptr<mosquitto, MosquittoDeleter> client(
      mosquitto_new(nullptr, true, nullptr));
  if (!client) return false;
  return mosquitto_tls_set(client.get(), nullptr, "/", nullptr, nullptr,
                           nullptr) != MOSQ_ERR_NOT_SUPPORTED;
}

// Prepares the client without reaching for the network; Connect does that. A failure here throws,
// and the state made so far is freed with |state_|.
MqttSession::MqttSession(const MqttLogin& login,
                         const std::optional<MqttMessage>& will)
    : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.broker = BrokerText(login.broker);
  // Without a client id the library makes one up, which it allows only with a clean session (the
  // "true" here). A clean session also means that the broker keeps no subscriptions from an
  // earlier connection.
  state.client.reset(
      mosquitto_new(login.client_id.empty() ? nullptr : login.client_id.c_str(),
                    true, &state));
  if (!state.client) state.Fail("cannot make an MQTT client");
  mosquitto* client = state.client.get();
  // FailWith reads the refusal codes as those of this protocol version.
  mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  if (!login.user.empty() &&
      mosquitto_username_pw_set(
          client, login.user.c_str(),
          login.password.empty() ? nullptr : login.password.c_str()) !=
          MOSQ_ERR_SUCCESS) {
    state.Fail("the user name or password cannot be used");
  }
  if (login.broker.tls) {
    // Without a CA file, the system's store alone: libmosquitto then
    // takes TLS from this option, as mosquitto_tls_set wants a file or a
    // folder.
    const int rc =
        login.ca_file.empty()
            ? mosquitto_int_option(client, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
            : mosquitto_tls_set(client, login.ca_file.c_str(), nullptr, nullptr,
                                nullptr, nullptr);
    if (rc == MOSQ_ERR_NOT_SUPPORTED) {
      state.Fail("this build has no TLS, so mqtts:// is not available");
    }
    if (rc != MOSQ_ERR_SUCCESS) {
      state.Fail(login.ca_file.empty()
                     ? "cannot use the system's CA store"
                     : "cannot use the CA file \"" + login.ca_file + "\"");
    }
  }
  // The will travels in the CONNECT packet, so it has to be set before Connect.
  if (will) {
    mosquitto_will_set(client, will->topic.c_str(),
                       static_cast<int>(will->payload.size()),
                       will->payload.data(), 1, true);
  }
  // The callbacks run inside library calls and only take notes. Throwing is left to LoopUntil,
  // since an exception must not pass through the C library's frames.
  mosquitto_connect_callback_set(client, [](mosquitto*, void* data, int rc) {
    State& state = StateOf(data);
    if (rc == 0) {
      state.connected = true;
    } else {
      state.refused = rc;
    }
  });
  // Also called after a goodbye of our own, which is why Disconnect watches |connected| and does
  // not take |lost| for a failure.
  mosquitto_disconnect_callback_set(client, [](mosquitto*, void* data, int) {
    StateOf(data).connected = false;
    StateOf(data).lost = true;
  });
  // For QoS 1 this is called once the broker's acknowledgement is in, not when the message is
  // sent.
  mosquitto_publish_callback_set(client, [](mosquitto*, void* data, int mid) {
    StateOf(data).unacknowledged.erase(mid);
  });
  mosquitto_subscribe_callback_set(
      client, [](mosquitto*, void* data, int mid, int, const int*) {
        State& state = StateOf(data);
        if (state.subscription == mid) state.subscription.reset();
      });
  mosquitto_message_callback_set(
      client, [](mosquitto*, void* data, const mosquitto_message* message) {
        // The message belongs to the library and is gone after the callback, so it is copied. The
        // length is passed along because a payload may hold zero bytes and has no terminator.
        StateOf(data).received.push_back(
            {.topic = message->topic,
             .payload =
                 std::string(static_cast<const char*>(message->payload),
                             static_cast<std::size_t>(message->payloadlen))});
      });
  mosquitto_log_callback_set(
      client, [](mosquitto*, void* data, int level, const char* text) {
        const std::string_view line = text;
        if (level == MOSQ_LOG_ERR && line.find("SSL") != std::string::npos) {
          State& state = StateOf(data);
          // Keeps the first such line, cut to what follows its last colon: "...:SSL
          // routines::certificate verify failed" becomes "certificate verify failed", the text
          // FailWith looks for.
          if (state.tls_failure.empty()) {
            const std::size_t cut = line.rfind(':');
            state.tls_failure = std::string(
                cut == std::string_view::npos ? line : line.substr(cut + 1));
          }
        }
      });
  state.host = login.broker.host;
  state.port = login.broker.port;
}

MqttSession::~MqttSession() {
  // Disconnect clears |connected|, so after it no second goodbye is sent.
  if (state_->connected) mosquitto_disconnect(state_->client.get());
}

void MqttSession::Connect(milliseconds limit) {
  State& state = *state_;
  // Keep-alive of 20 s: a connection gone silent without closing (a power
  // cut, a socket the system still holds) gives the last will within
  // half a minute, at a ping every 20 s.
  const int rc = mosquitto_connect_async(state.client.get(), state.host.c_str(),
                                         state.port, 20);
  if (rc != MOSQ_ERR_SUCCESS) {
    if (rc == MOSQ_ERR_EAI) state.Fail("cannot find the broker's host");
    state.FailWith(rc);
  }
  // Starting the connection is not enough: |connected| is set only when the broker accepts the
  // login, so a wrong password shows here and not at the first publish.
  state.LoopUntil([&state] { return state.connected; }, limit,
                  "to the connection");
}

// Hands over all messages first and then waits once, so |limit| holds for them together. An empty
// list returns at once if nothing is outstanding.
void MqttSession::PublishAll(const std::vector<MqttMessage>& messages,
                             milliseconds limit) {
  State& state = *state_;
  for (const MqttMessage& message : messages) {
    int mid = 0;
    const int rc =
        mosquitto_publish(state.client.get(), &mid, message.topic.c_str(),
                          static_cast<int>(message.payload.size()),
                          message.payload.data(), 1, true);
    if (rc != MOSQ_ERR_SUCCESS) state.FailWith(rc);
    // The acknowledgement cannot come before this insert, as its callback runs in mosquitto_loop,
    // which is not called until LoopUntil below.
    state.unacknowledged.insert(mid);
  }
  state.LoopUntil([&state] { return state.unacknowledged.empty(); }, limit,
                  "to the messages published");
}

// Waits for one subscription at a time. Messages that arrive before the acknowledgement are kept
// for TakeReceived.
void MqttSession::Subscribe(const std::string& topic, milliseconds limit) {
  State& state = *state_;
  int mid = 0;
  const int rc =
      mosquitto_subscribe(state.client.get(), &mid, topic.c_str(), 1);
  if (rc != MOSQ_ERR_SUCCESS) state.FailWith(rc);
  state.subscription = mid;
  state.LoopUntil([&state] { return !state.subscription; }, limit,
                  "to the subscription");
}

void MqttSession::Run(milliseconds time) {
  State& state = *state_;
  const auto until = steady_clock::now() + time;
  // The time itself is the condition waited for. The extra second keeps LoopUntil's own deadline
  // behind it: a run of 5 s ends at 5 s, before the "no answer" failure at 6 s.
  state.LoopUntil([until] { return steady_clock::now() >= until; },
                  time + milliseconds(1000), "");
}

std::vector<MqttMessage> MqttSession::TakeReceived() {
  return std::exchange(state_->received, {});
}

// Does not use LoopUntil, which would report the closed connection as a failure although it is the
// aim here. A loop error or a passed deadline just ends the wait, without throwing.
void MqttSession::Disconnect(milliseconds limit) {
  State& state = *state_;
  if (!state.connected) return;
  mosquitto_disconnect(state.client.get());
  // The DISCONNECT goes out with the loop; the callback tells it has.
  const auto deadline = steady_clock::now() + limit;
  while (state.connected && steady_clock::now() < deadline) {
    if (mosquitto_loop(state.client.get(), 100, 1) != MOSQ_ERR_SUCCESS) break;
  }
  state.connected = false;
}

// Has no last will, so the retained messages stay as published. |limit| holds for each of the
// three waits: with 10 s the whole may take about 30 s. If a step throws, the session's destructor
// closes the connection.
void PublishRetained(const MqttLogin& login,
                     const std::vector<MqttMessage>& messages,
                     milliseconds limit) {
  MqttSession session(login, std::nullopt);
  session.Connect(limit);
  session.PublishAll(messages, limit);
  session.Disconnect(limit);
}

}  // namespace torvalin
