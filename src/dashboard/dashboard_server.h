// `torvalin-cli serve`'s web server: the overview page, the report as
// JSON, the CSV file, the metrics, "Collect now" with its day lines as
// Server-Sent Events, and the rules of who may come in: cpp-httplib's
// routes over the connection loop of our own.
#ifndef TORVALIN_DASHBOARD_DASHBOARD_SERVER_H_
#define TORVALIN_DASHBOARD_DASHBOARD_SERVER_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "collection/collection_run.h"
#include "dashboard/hub_sensors.h"
#include "dashboard/report_cache.h"
#include "dashboard/request_reader.h"
#include "dashboard/request_rules.h"

namespace torvalin {

struct ServerLimits {
  // The workers that answer complete requests; the connections, slow ones
  // and event streams too, are kept by a few loops that never wait on any
  // of them.
  std::size_t threads = 8;
  // Connections open at once, in all and from one address.
  std::size_t connections = 1000;
  std::size_t connections_per_peer = 800;
  // A request's head and body.
  RequestBounds bounds;
  // The most time a client has to send a whole request (head and body),
  // however slowly the bytes come.
  std::chrono::milliseconds request_time = std::chrono::seconds(10);
  // How long a kept-alive connection may wait for its next request.
  std::chrono::milliseconds keep_alive = std::chrono::seconds(5);
  std::size_t requests_per_connection = 10000;
  // Each write's time limit.
  std::chrono::milliseconds write_time = std::chrono::seconds(10);
  // The most periods /api/report builds (some 110 years of days).
  long long max_report_periods = 40000;
};

struct DashboardSettings {
  ListenAddress listen;
  std::string token;  // empty: no token needed (a loopback address only)
  ReportSource report;
  RunSettings run;             // the collection's, as `collect` has them
  RunEnvironment environment;  // its decimal separator, time limits
  ServerLimits limits;
  // The live sensors on the broker of [MQTT]; none without a Broker.
  HubSensorSettings hub;
};

class DashboardServer {
 public:
  explicit DashboardServer(DashboardSettings settings);
  ~DashboardServer();  // Stop()

  DashboardServer(const DashboardServer&) = delete;
  DashboardServer& operator=(const DashboardServer&) = delete;

  // Binds the listening socket and starts serving on threads of its own.
  // Returns the port (the system's choice for port 0). Throws Exception
  // "Cannot listen on ADDRESS: the address is in use" when another socket
  // listens there, "Cannot listen on ADDRESS" when it cannot be bound.
  int Start();

  // "http://127.0.0.1:PORT/".
  std::string Url() const;

  // Starts a collection as "Collect now" does; false when one runs.
  bool StartCollection();

  // Stops accepting, lets a running collection finish its current file,
  // ends the event streams and the kept-alive connections, and returns
  // once every thread has ended.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_DASHBOARD_SERVER_H_
