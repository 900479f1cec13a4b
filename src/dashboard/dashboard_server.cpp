#include "dashboard/dashboard_server.h"

// The Windows build compiles the whole library here: 50 connections at
// once must not overflow the queue of those not yet accepted.
#define CPPHTTPLIB_LISTEN_BACKLOG 128
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "dashboard/collection_job.h"
#include "dashboard/dashboard_assets.h"
#include "dashboard/metrics_text.h"
#include "dashboard/page_renderer.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/file_system.h"
#include "platform/socket_io.h"
#include "report/report_formats.h"
#include "table/text_file_reader.h"

namespace torvalin::dashboard {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a waiting connection or event stream looks whether the server
// is stopping.
constexpr milliseconds kStopCheck(100);

// Waits until |socket| can be read, |deadline| passes or |go_on| says no
// more, asking it in steps so that a stopping server is noticed.
bool WaitUntilReadable(NativeSocket socket, Clock::time_point deadline,
                       const std::function<bool()>& go_on) {
  while (go_on()) {
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    switch (WaitForSocket(socket, false, std::min(left, kStopCheck))) {
      case SocketWait::kReady:
        return true;
      case SocketWait::kFailed:
        return false;
      case SocketWait::kTimedOut:
        break;
    }
  }
  return false;
}

// One thread per connection, a fixed number of them. |shortfall| tells
// how many accepted connections wait with no idle thread to take them, so
// that kept-alive ones make room.
class ConnectionPool final : public httplib::TaskQueue {
 public:
  ConnectionPool(std::size_t threads, std::atomic<long>& shortfall)
      : shortfall_(shortfall) {
    for (std::size_t i = 0; i < threads; ++i) {
      threads_.emplace_back([this] { Work(); });
    }
  }
  ~ConnectionPool() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(fn));
    Publish();
    ready_.notify_one();
  }

  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
      ready_.notify_all();
    }
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ++idle_;
        Publish();
        ready_.wait(lock, [&] { return ending_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        Publish();
      }
      job();
    }
  }

  // Under the lock.
  void Publish() {
    shortfall_ = static_cast<long>(jobs_.size()) - static_cast<long>(idle_);
  }

  std::atomic<long>& shortfall_;
  std::mutex mutex_;
  std::size_t idle_ = 0;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

// The connection's socket for httplib's request reader, with a time limit
// on the whole request and not only on each read: a client that sends a
// byte a second loses its connection all the same.
class GuardedStream final : public httplib::Stream {
 public:
  GuardedStream(NativeSocket socket, milliseconds write_time,
                const std::atomic<bool>& stopping)
      : socket_(socket), write_time_(write_time), stopping_(stopping) {}

  void SetDeadline(Clock::time_point deadline) { deadline_ = deadline; }

  bool is_readable() const override { return HasBuffered() || WaitReadable(); }

  bool is_writable() const override {
    return !stopping_ &&
           WaitForSocket(socket_, true, write_time_) == SocketWait::kReady;
  }

  // httplib's line reader asks for one byte at a time: the bytes come from
  // a buffer that one receive fills with all that has arrived.
  ssize_t read(char* ptr, size_t size) override {
    if (buffered_ == taken_) {
      if (!WaitReadable()) return -1;
      const long long got = ReceiveSome(socket_, buffer_, sizeof(buffer_));
      if (got <= 0) return static_cast<ssize_t>(got);
      buffered_ = static_cast<std::size_t>(got);
      taken_ = 0;
    }
    const std::size_t count = std::min(size, buffered_ - taken_);
    std::copy_n(buffer_ + taken_, count, ptr);
    taken_ += count;
    return static_cast<ssize_t>(count);
  }

  // Bytes of the next request already received count as readable.
  bool HasBuffered() const { return taken_ < buffered_; }

  ssize_t write(const char* ptr, size_t size) override {
    if (WaitForSocket(socket_, true, write_time_) != SocketWait::kReady) {
      return -1;
    }
    return static_cast<ssize_t>(SendSome(socket_, ptr, size));
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    SocketAddress(socket_, false, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    SocketAddress(socket_, true, ip, port);
  }
  socket_t socket() const override { return static_cast<socket_t>(socket_); }

 private:
  bool WaitReadable() const {
    return WaitUntilReadable(socket_, deadline_, [this] { return !stopping_; });
  }

  const NativeSocket socket_;
  const milliseconds write_time_;
  const std::atomic<bool>& stopping_;
  Clock::time_point deadline_ = Clock::now();
  char buffer_[4096];
  std::size_t buffered_ = 0;
  std::size_t taken_ = 0;
};

// httplib's server with the connection loop of our own: httplib reads and
// answers each request, this decides how long a connection may take and
// how long it is kept alive.
class GuardedServer final : public httplib::Server {
 public:
  explicit GuardedServer(const ServerLimits& limits) : limits_(limits) {
    // What the Keep-Alive header tells the client.
    set_keep_alive_max_count(limits_.requests_per_connection);
    set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(limits_.keep_alive)
            .count());
    new_task_queue = [this] {
      return new ConnectionPool(limits_.threads, shortfall_);
    };
  }

  // The Linux library listens with a queue of 5 connections: a burst of
  // new ones would wait for the system's retry of a second or more.
  void WidenBacklog() {
    SetListenBacklog(static_cast<NativeSocket>(svr_sock_.load()), 128);
  }

  void BeginStopping() { stopping_ = true; }
  const std::atomic<bool>& stopping() const { return stopping_; }

 private:
  bool process_and_close_socket(socket_t sock) override {
    const auto socket = static_cast<NativeSocket>(sock);
    SendWithoutDelay(socket);
    GuardedStream stream(socket, limits_.write_time, stopping_);
    bool served = false;
    for (std::size_t count = 0; count < limits_.requests_per_connection;
         ++count) {
      if (count > 0 && !stream.HasBuffered() && !NextRequestComes(socket)) {
        break;
      }
      stream.SetDeadline(Clock::now() + limits_.request_time);
      // The last answer says so, letting a waiting connection have the
      // thread.
      const bool close_connection =
          count + 1 == limits_.requests_per_connection || shortfall_ > 0 ||
          stopping_;
      bool connection_closed = false;
      served =
          process_request(stream, close_connection, connection_closed, nullptr);
      if (!served || connection_closed) break;
    }
    CloseSocket(socket);
    return served;
  }

  // A kept-alive connection waits for its next request only while no other
  // connection waits for a thread.
  bool NextRequestComes(NativeSocket socket) const {
    return WaitUntilReadable(socket, Clock::now() + limits_.keep_alive,
                             [this] { return !stopping_ && shortfall_ <= 0; });
  }

  const ServerLimits limits_;
  std::atomic<long> shortfall_{0};
  std::atomic<bool> stopping_{false};
};

constexpr std::string_view kPlainText = "text/plain; charset=utf-8";

void Refuse(httplib::Response& res, int status, std::string_view text) {
  res.status = status;
  res.set_content(std::string(text) + "\n", std::string(kPlainText));
}

// The value of the query's |name|, when it is there.
std::optional<std::string> Parameter(const httplib::Request& req,
                                     const char* name) {
  if (!req.has_param(name)) return std::nullopt;
  return req.get_param_value(name);
}

std::optional<bool> Switch(const std::optional<std::string>& text) {
  if (!text || text->empty() || *text == "0" || *text == "false") return false;
  if (*text == "1" || *text == "true") return true;
  return std::nullopt;
}

}  // namespace

struct DashboardServer::Impl {
  explicit Impl(DashboardSettings settings)
      : settings(std::move(settings)),
        cache(this->settings.report),
        job(this->settings.run, this->settings.environment,
            [this] { cache.Fresh(); }),
        server(this->settings.limits),
        csrf_token(NewSecret()) {}

  void Route();
  httplib::Server::HandlerResponse Admit(const httplib::Request& req,
                                         httplib::Response& res) const;
  void Page(const httplib::Request& req, httplib::Response& res);
  void ApiReport(const httplib::Request& req, httplib::Response& res);
  void Metrics(httplib::Response& res);
  void Collect(const httplib::Request& req, httplib::Response& res);
  void Events(httplib::Response& res);

  const DashboardSettings settings;
  ReportCache cache;
  CollectionJob job;
  GuardedServer server;
  const std::string csrf_token;
  int port = 0;
  std::thread listener;
  std::once_flag stopped;
};

httplib::Server::HandlerResponse DashboardServer::Impl::Admit(
    const httplib::Request& req, httplib::Response& res) const {
  using Handled = httplib::Server::HandlerResponse;
  if (req.target.size() > kMaxTargetLength) {
    Refuse(res, 414, "URL too long");
    return Handled::Handled;
  }
  if (!PercentEncodingValid(req.target)) {
    Refuse(res, 400, "Bad percent-encoding in the URL");
    return Handled::Handled;
  }
  if (req.method != "GET" && req.method != "HEAD" && req.method != "POST") {
    res.set_header("Allow", "GET, HEAD, POST");
    Refuse(res, 405, "Method not allowed");
    return Handled::Handled;
  }
  const std::string host = req.get_header_value("Host");
  const std::string authorization = req.get_header_value("Authorization");
  const std::string cookie = req.get_header_value("Cookie");
  const std::optional<std::string> query_token = Parameter(req, "token");
  AccessRequest access{.host = host,
                       .authorization = authorization,
                       .cookie = cookie,
                       .query_token = std::nullopt};
  if (query_token) access.query_token = *query_token;
  switch (CheckAccess(access, settings.listen, port, settings.token)) {
    case Access::kAllowed:
      return Handled::Unhandled;
    case Access::kAllowedSetCookie:
      res.set_header("Set-Cookie", std::string(kTokenCookie) + "=" +
                                       settings.token +
                                       "; Path=/; HttpOnly; SameSite=Strict");
      // Sent on without the token, so that it stays out of the history;
      // the rest of the query goes along.
      res.set_redirect(TokenlessTarget(req.target), 303);
      return Handled::Handled;
    case Access::kBadHost:
      Refuse(res, 421, "This server does not answer for that host");
      return Handled::Handled;
    case Access::kNoToken:
      Refuse(res, 401, "A token is needed");
      return Handled::Handled;
  }
  return Handled::Unhandled;
}

void DashboardServer::Impl::Page(const httplib::Request& req,
                                 httplib::Response& res) {
  report::PeriodKind by = report::PeriodKind::kMonth;
  if (const auto text = Parameter(req, "by")) {
    const auto kind = report::ParsePeriodKind(*text);
    if (!kind) {
      Refuse(res, 400, "by must be day, week, month, year or bill");
      return;
    }
    by = *kind;
  }
  const std::shared_ptr<const FiguresSnapshot> figures = cache.Current();
  const JobProgress progress = job.Progress(0, milliseconds(0));
  CollectionView collection{.running = progress.running,
                            .ever_run = progress.run > 0,
                            .lines = progress.lines,
                            .outcome = progress.outcome};
  res.set_header("Cache-Control", "no-store");
  res.set_content(
      RenderPage(figures->figures_html[TabIndex(by)], collection, csrf_token),
      "text/html; charset=utf-8");
}

void DashboardServer::Impl::ApiReport(const httplib::Request& req,
                                      httplib::Response& res) {
  const std::shared_ptr<const FiguresSnapshot> figures = cache.Current();
  report::ReportOptions options = figures->options;
  if (const auto text = Parameter(req, "by")) {
    const auto kind = report::ParsePeriodKind(*text);
    if (!kind) {
      Refuse(res, 400,
             "by must be day, week, month, year or bill, not '" +
                 ShownText(*text) + "'");
      return;
    }
    options.by = *kind;
  }
  for (auto [name, day] :
       {std::pair{"from", &options.from}, std::pair{"to", &options.to}}) {
    if (const auto text = Parameter(req, name)) {
      *day = report::ParseDateText(*text);
      if (!*day) {
        Refuse(res, 400, std::string(name) + " needs a date yyyy-mm-dd");
        return;
      }
    }
  }
  if (options.from && options.to && *options.from > *options.to) {
    Refuse(res, 400, "from lies after to");
    return;
  }
  const auto compare = Switch(Parameter(req, "compare"));
  const auto forecast = Switch(Parameter(req, "forecast"));
  if (!compare || !forecast) {
    Refuse(res, 400, "compare and forecast take 1 or 0");
    return;
  }
  options.compare = *compare;
  options.forecast = *forecast;
  if (!figures->failure.empty()) {
    Refuse(res, 503, figures->failure);
    return;
  }
  if (report::CountReportPeriods(figures->readings, options) >
      settings.limits.max_report_periods) {
    Refuse(res, 400, "Too many periods: choose a longer period or from/to");
    return;
  }
  const report::UseReport use = report::BuildReport(figures->readings, options);
  res.set_header("Cache-Control", "no-store");
  res.set_content(report::FormatJson(use), "application/json");
}

void DashboardServer::Impl::Metrics(httplib::Response& res) {
  const std::shared_ptr<const FiguresSnapshot> figures = cache.Current();
  const JobProgress progress = job.Progress(0, milliseconds(0));
  MetricsFigures metrics{.last_reading = figures->last_reading,
                         .use_total = figures->use_total,
                         .last_success_time = progress.success_time,
                         .last_failed_days = std::nullopt};
  if (progress.run > 0 && !progress.running) {
    metrics.last_failed_days = progress.failed_days;
  }
  res.set_content(MetricsText(metrics),
                  "text/plain; version=0.0.4; charset=utf-8");
}

void DashboardServer::Impl::Collect(const httplib::Request& req,
                                    httplib::Response& res) {
  const std::string csrf =
      req.has_param("csrf") ? req.get_param_value("csrf") : std::string();
  if (!PostAllowed(req.get_header_value("Origin"), req.get_header_value("Host"),
                   csrf, csrf_token)) {
    Refuse(res, 403, "Forbidden: not from this server's page");
    return;
  }
  job.Start();
  // Started now or already running: either way the page shows the run.
  res.set_redirect("/", 303);
}

void DashboardServer::Impl::Events(httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  auto seen = std::make_shared<std::size_t>(0);
  res.set_chunked_content_provider(
      "text/event-stream", [this, seen](std::size_t, httplib::DataSink& sink) {
        const JobProgress progress = job.Progress(*seen, kStopCheck * 5);
        if (server.stopping()) return false;
        std::string events;
        for (const std::string& line : progress.lines) {
          events += "event: day\ndata: " + line + "\n\n";
        }
        *seen = progress.line_count;
        const bool done = !progress.running;
        if (done) {
          events += "event: done\ndata: " +
                    (progress.run > 0 ? progress.outcome
                                      : std::string("No collection has run.")) +
                    "\n\n";
        } else if (events.empty()) {
          events = ": waiting\n\n";  // finds a client that has gone
        }
        if (!sink.write(events.data(), events.size())) return false;
        if (done) sink.done();
        return true;
      });
}

void DashboardServer::Impl::Route() {
  server.set_default_headers({
      {"Content-Security-Policy", "default-src 'self'"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "same-origin"},
      {"X-Frame-Options", "DENY"},
  });
  server.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) {
        return Admit(req, res);
      });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    const char* text = res.status == 404   ? "Not found"
                       : res.status == 413 ? "Request too large"
                       : res.status == 414 ? "URL too long"
                                           : "Bad request";
    res.set_content(std::string(text) + "\n", std::string(kPlainText));
  });
  server.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
    Page(req, res);
  });
  server.Get("/api/report",
             [this](const httplib::Request& req, httplib::Response& res) {
               ApiReport(req, res);
             });
  server.Get("/readings.csv", [this](const httplib::Request&,
                                     httplib::Response& res) {
    std::string bytes;
    try {
      bytes = ReadWholeUserFile(settings.report.files.csv_file, kUserFileRules);
    } catch (const EInOutError& failure) {
      // What the page says of the file too.
      Refuse(res, 503, FailureText(failure));
      return;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(bytes, "text/csv; charset=utf-8");
  });
  server.Get("/metrics", [this](const httplib::Request&,
                                httplib::Response& res) { Metrics(res); });
  server.Post("/collect",
              [this](const httplib::Request& req, httplib::Response& res) {
                Collect(req, res);
              });
  server.Get(
      "/collect/events",
      [this](const httplib::Request&, httplib::Response& res) { Events(res); });
  for (const Asset& asset : Assets()) {
    server.Get(std::string(asset.path),
               [asset](const httplib::Request&, httplib::Response& res) {
                 res.set_header("Cache-Control", "max-age=3600");
                 res.set_content(asset.body.data(), asset.body.size(),
                                 std::string(asset.content_type));
               });
  }
}

DashboardServer::DashboardServer(DashboardSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {
  impl_->Route();
}

DashboardServer::~DashboardServer() { Stop(); }

int DashboardServer::Start() {
  const ListenAddress& listen = impl_->settings.listen;
  if (listen.port == 0) {
    impl_->port = impl_->server.bind_to_any_port(listen.host);
  } else if (impl_->server.bind_to_port(listen.host, listen.port)) {
    impl_->port = listen.port;
  } else {
    impl_->port = -1;
  }
  if (impl_->port <= 0) {
    throw Exception("Cannot listen on " + listen.Authority(listen.port));
  }
  impl_->server.WidenBacklog();
  // The figures are there before the first request asks.
  impl_->cache.Current();
  impl_->listener = std::thread([this] { impl_->server.listen_after_bind(); });
  return impl_->port;
}

std::string DashboardServer::Url() const {
  return "http://" + impl_->settings.listen.Authority(impl_->port) + "/";
}

bool DashboardServer::StartCollection() { return impl_->job.Start(); }

void DashboardServer::Stop() {
  std::call_once(impl_->stopped, [this] {
    // The run first: it finishes its current file and saves; the event
    // streams then tell its end before they close.
    impl_->job.Stop();
    impl_->server.BeginStopping();
    impl_->server.stop();
    if (impl_->listener.joinable()) impl_->listener.join();
  });
}

}  // namespace torvalin::dashboard
