/*
 * Opens a WebSocket session with Home Assistant and trades JSON messages over it, one at a time.
 * The constructor resolves the host, connects, does the TLS handshake where asked, then the
 * WebSocket one, and last gives the token; Call then sends a message and reads until its result
 * comes. Each step starts an asynchronous operation whose handler sets a local |done|, and runs
 * the io_context on the caller's thread until then or the time limit. Failures and timeouts of
 * these steps become HubFailure.
 */
#include "hub/hub_connection.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <optional>
#include <utility>
#include <variant>

#ifdef TORVALIN_HUB_TLS
#include <boost/asio/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>
#endif

namespace torvalin {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// The hub's largest message read: a result is small, but the hub may
// send other events in between.
constexpr std::size_t kMaxMessageBytes = 16 * 1024 * 1024;

// Rounded up, so that a limit of 1500 ms reads "2 s" and one of 200 ms "1 s", not "0 s".
std::string Seconds(std::chrono::milliseconds limit) {
  return std::to_string((limit.count() + 999) / 1000) + " s";
}

}  // namespace

bool HubTlsAvailable() {
#ifdef TORVALIN_HUB_TLS
  return true;
#else
  return false;
#endif
}

// Members are destroyed in reverse order, so the streams go before the io_context and the TLS
// context they were made with; keep them below both. The constructor makes exactly one of |plain|
// and |secure|, and the methods choose by which is there.
struct HubSession::Parts {
  using PlainStream = websocket::stream<tcp::socket>;
#ifdef TORVALIN_HUB_TLS
  using TlsStream = websocket::stream<asio::ssl::stream<tcp::socket>>;
  asio::ssl::context tls{asio::ssl::context::tls_client};
#endif
  asio::io_context io;
  std::string where;  // the address, for messages
  std::chrono::milliseconds limit;
  std::optional<PlainStream> plain;
#ifdef TORVALIN_HUB_TLS
  std::optional<TlsStream> secure;
#endif
  long long next_id = 1;

  // Needs one of the streams made. Both end in the same kind of TCP socket, so connecting and
  // closing need no case for TLS.
  tcp::socket& Socket() {
#ifdef TORVALIN_HUB_TLS
    if (secure) return beast::get_lowest_layer(*secure);
#endif
    return beast::get_lowest_layer(*plain);
  }

  // Runs the work started until |done| or the time limit; past it, the
  // socket is closed and |what| is told as not answered in time.
  void Await(const bool& done, const std::string& what) {
    // An io_context that ran out of work counts as stopped and would run nothing more until
    // restarted.
    io.restart();
    // The limit starts anew with each wait: it bounds one step, not the sum of them.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done && std::chrono::steady_clock::now() < deadline) {
      io.run_one_until(deadline);
    }
    if (!done) {
      beast::error_code ignored;
      // Closing makes the pending operation end with an error. Its handler still writes to the
      // caller's locals, so it must run before the throw takes them away.
      Socket().close(ignored);
      io.restart();
      io.run();
      throw HubFailure("Home Assistant at " + where + " did not answer " +
                       what + " within " + Seconds(limit));
    }
  }

  void Check(const beast::error_code& error, const std::string& what) {
    if (error) {
      throw HubFailure("cannot " + what + " Home Assistant at " + where + ": " +
                       error.message());
    }
  }

  template <typename Stream>
  void Write(Stream& stream, const std::string& text) {
    bool done = false;
    beast::error_code result;
    // |text|, |done| and |result| must outlive the operation; they do because Await returns or
    // throws only once the handler has run.
    stream.async_write(asio::buffer(text),
                       [&](beast::error_code error, std::size_t) {
                         result = error;
                         done = true;
                       });
    Await(done, "a message");
    Check(result, "send to");
  }

  template <typename Stream>
  nlohmann::json Read(Stream& stream, const std::string& awaited) {
    beast::flat_buffer buffer;
    bool done = false;
    beast::error_code result;
    stream.async_read(buffer, [&](beast::error_code error, std::size_t) {
      result = error;
      done = true;
    });
    Await(done, awaited);
    Check(result, "read from");
    const std::string text = beast::buffers_to_string(buffer.data());
    // Without exceptions: a text that cannot be parsed comes back as a discarded value and is told
    // as a HubFailure below.
    nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
      throw HubFailure("Home Assistant at " + where +
                       " sent a message that is no JSON object");
    }
    return message;
  }

  void Send(const nlohmann::json& message) {
    const std::string text = message.dump();
#ifdef TORVALIN_HUB_TLS
    if (secure) return Write(*secure, text);
#endif
    Write(*plain, text);
  }

  nlohmann::json Receive(const std::string& awaited) {
#ifdef TORVALIN_HUB_TLS
    if (secure) return Read(*secure, awaited);
#endif
    return Read(*plain, awaited);
  }

  template <typename Stream>
  void Handshake(Stream& stream, const HubAddress& address) {
    stream.read_message_max(kMaxMessageBytes);
    stream.set_option(
        websocket::stream_base::decorator([](websocket::request_type& request) {
          request.set(beast::http::field::user_agent, "torvalin");
        }));
    // Only an IPv6 address holds a colon, and the Host header needs it in brackets: "::1" and port
    // 8123 give "[::1]:8123".
    const bool v6 = address.host.find(':') != std::string::npos;
    const std::string host =
        (v6 ? "[" + address.host + "]" : address.host) + ":" + address.port;
    bool done = false;
    beast::error_code result;
    stream.async_handshake(host, address.target, [&](beast::error_code error) {
      result = error;
      done = true;
    });
    Await(done, "the WebSocket handshake");
    Check(result, "open the WebSocket API of");
  }
};

HubSession::HubSession(const HubSessionSettings& settings)
    : parts_(std::make_unique<Parts>()) {
  Parts& parts = *parts_;
  const HubAddress& address = settings.address;
  parts.where = address.Text();
  parts.limit = settings.time_limit;
#ifndef TORVALIN_HUB_TLS
  if (address.secure) {
    throw HubFailure(
        "cannot reach Home Assistant at " + parts.where +
        ": this build has no TLS for wss:// (https://); give its http:// "
        "address on the local network");
  }
#endif

  // Resolved and connected within the time limit.
  tcp::resolver resolver(parts.io);
  tcp::resolver::results_type endpoints;
  {
    bool done = false;
    beast::error_code result;
    // Await cannot serve here: past the limit it closes Socket(), and no stream is made yet. So
    // this wait has its own loop and cancels the resolver instead.
    resolver.async_resolve(
        address.host, address.port,
        [&](beast::error_code error, tcp::resolver::results_type found) {
          result = error;
          endpoints = std::move(found);
          done = true;
        });
    parts.io.restart();
    const auto deadline = std::chrono::steady_clock::now() + parts.limit;
    while (!done && std::chrono::steady_clock::now() < deadline) {
      parts.io.run_one_until(deadline);
    }
    if (!done) {
      resolver.cancel();
      parts.io.restart();
      // Lets the cancelled handler run while |endpoints| and the flags it writes to are still
      // there.
      parts.io.run();
      throw HubFailure("cannot find Home Assistant's host " + address.host +
                       " within " + Seconds(parts.limit));
    }
    parts.Check(result, "find");
  }
#ifdef TORVALIN_HUB_TLS
  if (address.secure) {
    // The context is set up in full before the stream is made, since an SSL object takes over its
    // context's settings when created.
    parts.tls.set_verify_mode(asio::ssl::verify_peer);
    beast::error_code error;
    if (settings.ca_file.empty()) {
      parts.tls.set_default_verify_paths(error);
    } else {
      parts.tls.load_verify_file(settings.ca_file, error);
    }
    if (error) {
      throw HubFailure("cannot read the certificates " +
                       (settings.ca_file.empty() ? std::string("of the system")
                                                 : "in " + settings.ca_file) +
                       ": " + error.message());
    }
    // A valid chain alone would let another host's certificate pass; this also holds it against
    // the host asked for.
    parts.tls.set_verify_callback(
        asio::ssl::host_name_verification(address.host));
    parts.secure.emplace(parts.io, parts.tls);
  } else {
    parts.plain.emplace(parts.io);
  }
#else
  parts.plain.emplace(parts.io);
#endif
  {
    bool done = false;
    beast::error_code result;
    asio::async_connect(parts.Socket(), endpoints,
                        [&](beast::error_code error, const tcp::endpoint&) {
                          result = error;
                          done = true;
                        });
    parts.Await(done, "the connection");
    parts.Check(result, "connect to");
  }
#ifdef TORVALIN_HUB_TLS
  if (parts.secure) {
    auto& tls_stream = parts.secure->next_layer();
    // The host's name, so that a server of many names shows the right
    // certificate.
    if (!SSL_set_tlsext_host_name(tls_stream.native_handle(),
                                  address.host.c_str())) {
      throw HubFailure("cannot start TLS with Home Assistant at " +
                       parts.where);
    }
    bool done = false;
    beast::error_code result;
    // Must be done before the WebSocket handshake, which goes through the encrypted stream, and so
    // before the token is sent.
    tls_stream.async_handshake(asio::ssl::stream_base::client,
                               [&](beast::error_code error) {
                                 result = error;
                                 done = true;
                               });
    parts.Await(done, "the TLS handshake");
    parts.Check(result, "check the certificate of");
    parts.Handshake(*parts.secure, address);
  } else {
    parts.Handshake(*parts.plain, address);
  }
#else
  parts.Handshake(*parts.plain, address);
#endif

  // The hub speaks first; the token is sent only after it has asked for it.
  const nlohmann::json greeting = parts.Receive("with auth_required");
  if (greeting.value("type", "") != "auth_required") {
    throw HubFailure("Home Assistant at " + parts.where +
                     " did not ask for a token (auth_required) but sent '" +
                     greeting.value("type", "") + "'");
  }
  parts.Send({{"type", "auth"}, {"access_token", settings.token}});
  const nlohmann::json answer = parts.Receive("to the token");
  const std::string type = answer.value("type", "");
  if (type == "auth_invalid") {
    throw HubFailure("the hub refused the token (" +
                     answer.value("message", std::string("no reason given")) +
                     "): make a new long-lived access token in Home "
                     "Assistant's profile, under Security");
  }
  if (type != "auth_ok") {
    throw HubFailure("Home Assistant at " + parts.where +
                     " answered the token with '" + type + "', not auth_ok");
  }
}

HubSession::~HubSession() {
  if (!parts_) return;
  // A close frame, briefly: the hub drops a connection that goes anyway.
  try {
    // Await throws when the close is not answered in time, and an exception that leaves a
    // destructor ends the program, hence the try.
    Parts& parts = *parts_;
    bool done = false;
    const auto closed = [&](beast::error_code) { done = true; };
#ifdef TORVALIN_HUB_TLS
    if (parts.secure && parts.secure->is_open()) {
      parts.secure->async_close(websocket::close_code::normal, closed);
    } else
#endif
        if (parts.plain && parts.plain->is_open()) {
      parts.plain->async_close(websocket::close_code::normal, closed);
    } else {
      return;
    }
    // A limit of 60 s becomes 2 s here, one shorter than 2 s stays.
    parts.limit = std::min(parts.limit, std::chrono::milliseconds(2000));
    parts.Await(done, "the close");
  } catch (const std::exception&) {
    // Closing is a courtesy; its failure changes nothing that was sent.
  }
}

// |message| is a copy, because the id is written into it, over one the caller may have given. The
// ids rise from 1 within a session. Whether the result tells of success is not looked at: that is
// left to the caller.
nlohmann::json HubSession::Call(nlohmann::json message) {
  Parts& parts = *parts_;
  const long long id = parts.next_id++;
  message["id"] = id;
  parts.Send(message);
  for (;;) {
    nlohmann::json answer =
        parts.Receive("the result of message " + std::to_string(id));
    // The id is known to be an integer before it is taken, as get would throw or convert on
    // another type.
    if (answer.value("type", "") == "result" && answer.contains("id") &&
        answer["id"].is_number_integer() &&
        answer["id"].get<long long>() == id) {
      return answer;
    }
  }
}

}  // namespace torvalin
