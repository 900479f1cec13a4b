/*
 * Answers the dashboard's requests: the connection loop gives a complete request to Serve on a
 * worker, which runs httplib's routing over it in memory and returns the answer's bytes for the
 * loop to write. Admit decides before a route runs; the routes then read a snapshot of the figures
 * and the job's progress, start a collection, or change the events file. A collection reports back
 * through two callbacks, one publishing fresh figures to the hub, the other telling the loop that
 * its event streams have news. Requests the loop refuses itself bypass httplib and get their bytes
 * from Refusal. The routes are set before the loop starts, and Stop ends the job, the loop and the
 * hub in that order.
 */
#include "dashboard/dashboard_server.h"

#include <httplib.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <variant>

#include "dashboard/collection_job.h"
#include "dashboard/connection_loop.h"
#include "dashboard/dashboard_assets.h"
#include "dashboard/event_marks.h"
#include "dashboard/metrics_text.h"
#include "dashboard/page_language.h"
#include "dashboard/page_renderer.h"
#include "dashboard/report_query.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/file_system.h"
#include "report/report_formats.h"
#include "table/dated_file.h"
#include "table/text_file_reader.h"

namespace torvalin {

namespace {

using std::chrono::milliseconds;

// The headers of every answer, the loop's refusals too.
const httplib::Headers& SecurityHeaders() {
  // Built once, on the first call, and only read afterwards, so the workers and the loop's threads
  // can share it without a lock.
  static const httplib::Headers headers = {
      {"Content-Security-Policy", "default-src 'self'"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "same-origin"},
      {"X-Frame-Options", "DENY"},
  };
  return headers;
}

// A complete request's bytes for httplib's reader, and its answer's bytes
// kept for the connection loop to write.
class MemoryStream final : public httplib::Stream {
 public:
  // Nothing is copied: the request's bytes, |peer| and |answer| must all outlive the stream.
  MemoryStream(std::string_view request, const PeerAddress& peer,
               std::string& answer)
      : request_(request), peer_(peer), answer_(answer) {}

  bool is_readable() const override { return taken_ < request_.size(); }
  bool is_writable() const override { return true; }

  // Hands out the request in pieces and returns 0 once it is used up, which httplib takes as the
  // end of the input. A request of 10 bytes read 4 at a time gives 4, 4, 2 and then 0.
  ssize_t read(char* ptr, size_t size) override {
    const std::size_t count = std::min(size, request_.size() - taken_);
    std::copy_n(request_.data() + taken_, count, ptr);
    taken_ += count;
    return static_cast<ssize_t>(count);
  }

  // Takes the whole piece at once, so httplib never sees a short write; how fast the client reads
  // matters only to the connection loop.
  ssize_t write(const char* ptr, size_t size) override {
    answer_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_.address;
    port = peer_.port;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_.local_address;
    port = peer_.local_port;
  }
  // No socket: httplib's check of a descriptor's number never fails.
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  const std::string_view request_;
  const PeerAddress& peer_;
  std::string& answer_;
  // Bytes already read; never more than request_.size(), so the subtraction in read cannot wrap
  // around.
  std::size_t taken_ = 0;
};

// httplib's routes and handlers over one complete request at a time; the
// connection loop does the rest.
class RoutingServer final : public httplib::Server {
 public:
  explicit RoutingServer(const ServerLimits& limits) {
    // What the Keep-Alive header tells the client.
    set_keep_alive_max_count(limits.requests_per_connection);
    // The cast drops the part of a second: 5000 ms is told as 5, 1500 ms as 1. The client is thus
    // never promised more time than the loop grants.
    set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(limits.keep_alive)
            .count());
  }

  // The answer's bytes; |closed| when the client asked to close.
  std::string Answer(std::string_view request, const PeerAddress& peer,
                     bool last, bool& closed) {
    std::string answer;
    // The stream appends to |answer| by reference, so the string is declared first and returned
    // only when process_request has written everything. That function is a protected member of
    // httplib's Server, which is why this class derives from it.
    MemoryStream stream(request, peer, answer);
    closed = false;
    process_request(stream, last, closed, nullptr);
    return answer;
  }
};

// The events route's head, whose chunks the loop writes (StreamEvents):
// chunked instead of its empty body's length.
void MarkEventStream(Answer& answer) {
  // A view into answer.bytes, which the replacement below makes stale; only the offset |empty| is
  // used from then on.
  const std::string_view bytes = answer.bytes;
  // The + 2 keeps the line end of the last header, so that a search for "\r\nName: value\r\n"
  // finds it there too. Without a blank line, npos + 2 wraps to 1 and the head is a single byte,
  // in which nothing is found.
  const std::string_view head = bytes.substr(0, bytes.find("\r\n\r\n") + 2);
  constexpr std::string_view kEmpty = "\r\nContent-Length: 0\r\n";
  const std::size_t empty = head.find(kEmpty);
  // Both headers must be there. A refusal on the same route, such as a 401, has a text body and
  // another content type, so it stays an ordinary answer and no chunks follow it.
  if (empty == std::string::npos ||
      head.find("\r\nContent-Type: text/event-stream\r\n") ==
          std::string::npos) {
    return;
  }
  // Both texts begin and end with a line end, so the headers before and after keep theirs.
  answer.bytes.replace(empty, kEmpty.size(),
                       "\r\nTransfer-Encoding: chunked\r\n");
  answer.stream = true;
}

// Only for the answers Refusal writes by hand; httplib supplies the phrase for its own. A status
// without a case here, 400 among them, reads "Bad Request".
std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 431:
      return "Request Header Fields Too Large";
    default:
      return "Bad Request";
  }
}

constexpr std::string_view kPlainText = "text/plain; charset=utf-8";

// Sets the body along with the status; the error handler in RouteRules leaves an answer that has a
// body alone, so this text reaches the client.
void Refuse(httplib::Response& res, int status, std::string_view text) {
  res.status = status;
  res.set_content(std::string(text) + "\n", std::string(kPlainText));
}

// The value of the query's |name|, when it is there.
std::optional<std::string> Parameter(const httplib::Request& req,
                                     const char* name) {
  // Absent and empty stay apart: "/?by=" gives an empty string, "/" gives nullopt.
  if (!req.has_param(name)) return std::nullopt;
  return req.get_param_value(name);
}

// Only collects the raw texts; ParseReportQuery checks them and fills in from the snapshot's
// options.
ReportQueryTexts ReportQueryOf(const httplib::Request& req) {
  return ReportQueryTexts{.by = Parameter(req, "by"),
                          .from = Parameter(req, "from"),
                          .to = Parameter(req, "to"),
                          .compare = Parameter(req, "compare"),
                          .forecast = Parameter(req, "forecast")};
}

}  // namespace

// |loops| and |stream_heartbeat| have no counterpart in ServerLimits and keep the loop's defaults,
// 4 threads and 500 ms. A limit added to both structs has to be copied here as well, or the loop
// goes on with its default.
LoopLimits LoopLimitsOf(const ServerLimits& limits) {
  LoopLimits loop;
  loop.bounds = limits.bounds;
  loop.workers = limits.threads;
  loop.connections = limits.connections;
  loop.connections_per_peer = limits.connections_per_peer;
  loop.request_time = limits.request_time;
  loop.keep_alive = limits.keep_alive;
  loop.requests_per_connection = limits.requests_per_connection;
  loop.write_time = limits.write_time;
  return loop;
}

// The figures' source with the token the page's forms carry.
ReportSource WithCsrfToken(ReportSource source, const std::string& token) {
  // |source| is a copy, so the settings' own report source keeps its token field as it was.
  source.csrf_token = token;
  return source;
}

struct DashboardServer::Impl final : RequestHandler {
  // The parameter hides the member of the same name and has been moved from after the first
  // initializer, hence this->settings in those that follow. The job's callbacks use |loop|, which
  // is built last, so no run may start before this constructor has finished.
  explicit Impl(DashboardSettings settings)
      : settings(std::move(settings)),
        csrf_token(NewSecret()),
        cache(WithCsrfToken(this->settings.report, csrf_token)),
        hub(this->settings.hub),
        job(
            this->settings.run, this->settings.environment,
            [this] { hub.Publish(*cache.Fresh()); },
            [this] { loop.StreamsChanged(); }),
        server(this->settings.limits),
        loop(LoopLimitsOf(this->settings.limits), *this) {}

  Answer Serve(std::string_view request, const PeerAddress& peer,
               bool last) override;
  std::string Refusal(int status, std::string_view text) override;
  std::string StreamEvents(std::size_t& seen, bool& ended) override;

  // The routes: the rules every request passes first (who may come in,
  // what a refusal looks like), then the pages, then the built-in files.
  void Route();
  void RouteRules();
  void RoutePages();
  void RouteAssets();
  // Unhandled lets httplib go on to the routes; Handled sends |res| as it stands.
  httplib::Server::HandlerResponse Admit(const httplib::Request& req,
                                         httplib::Response& res) const;
  void Page(const httplib::Request& req, httplib::Response& res);
  void ApiReport(const httplib::Request& req, httplib::Response& res);
  void Readings(httplib::Response& res);
  void Metrics(httplib::Response& res);
  void Collect(const httplib::Request& req, httplib::Response& res);
  // When this returns false the 403 is already in |res|, and the caller has only to return.
  bool FromOwnPage(const httplib::Request& req, httplib::Response& res) const;
  void Mark(const httplib::Request& req, httplib::Response& res);
  void RemoveMark(const httplib::Request& req, httplib::Response& res);
  // Runs |change| on the events file, then shows the new figures.
  void ChangeEvents(httplib::Response& res,
                    const std::function<bool()>& change);
  void Events(httplib::Response& res);

  const DashboardSettings settings;
  // Made before |cache|, whose initializer reads it: the forms carry the same value that
  // FromOwnPage compares with.
  const std::string csrf_token;
  ReportCache cache;
  HubSensors hub;  // before the job, whose runs publish to it
  // Its callbacks reach |cache|, |hub| and |loop|. As |loop| is destroyed before the job, a run
  // must have ended by then, which Stop sees to.
  CollectionJob job;
  RoutingServer server;
  int port = 0;
  // Stop runs both when called and from the destructor; the flag lets the first call do the work,
  // and a call made meanwhile waits for it.
  std::once_flag stopped;
  ConnectionLoop loop;  // last: its threads end before the rest goes
};

Answer DashboardServer::Impl::Serve(std::string_view request,
                                    const PeerAddress& peer, bool last) {
  // No ranges: many of them would make one answer many times the file.
  // The body has come whole already: no "100 Continue".
  const std::string plain =
      WithoutHeader(WithoutHeader(request, "Range"), "Expect");
  bool closed = false;
  Answer answer;
  answer.bytes = server.Answer(plain, peer, last, closed);
  const std::string_view bytes = answer.bytes;
  // Only the head is searched, so that a body which happens to contain the header's text cannot
  // close the connection.
  const std::string_view head = bytes.substr(0, bytes.find("\r\n\r\n") + 2);
  // Three things close the connection: the client asked for it, the loop says this is its last
  // request, or the post-routing handler wrote the header because a body was left unread.
  answer.close = closed || last ||
                 head.find("\r\nConnection: close\r\n") != std::string::npos;
  // httplib answers HEAD from the GET routes, so HEAD /collect/events has the same head as the
  // stream. It must not be marked, as no body may follow it.
  if (request.starts_with("GET ")) MarkEventStream(answer);
  return answer;
}

// Written by hand, since a request the reader refused never reaches httplib; the default headers
// set in RouteRules therefore have to be added here too.
std::string DashboardServer::Impl::Refusal(int status, std::string_view text) {
  const std::string body = std::string(text) + "\n";
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " +
                       std::string(ReasonPhrase(status)) + "\r\n";
  answer += "Connection: close\r\n";
  // Counted with the newline added above: "URL too long" is 12 characters, so the length sent is
  // 13.
  answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  answer += "Content-Type: " + std::string(kPlainText) + "\r\n";
  for (const auto& [name, value] : SecurityHeaders()) {
    answer += name + ": " + value + "\r\n";
  }
  return answer + "\r\n" + body;
}

std::string DashboardServer::Impl::StreamEvents(std::size_t& seen,
                                                bool& ended) {
  // Asks only for the lines after the first |seen|. This runs on a loop's thread, where a wait
  // would hold up the other connections that thread polls.
  const JobProgress progress = job.Progress(seen, milliseconds(0));
  std::string events;
  for (const std::string& line : progress.lines) {
    // The blank line ends an event, and a data field ends at a line break, so a job line must hold
    // no newline of its own.
    events += "event: day\ndata: " + line + "\n\n";
  }
  // Taken from the same progress as the lines just written, so the next call goes on exactly after
  // them.
  seen = progress.line_count;
  // A stream opened while nothing runs ends at its first call: it gets the lines there are and
  // then "done".
  ended = !progress.running;
  if (ended) {
    // Run number 0 means that none has started yet, so there is no outcome to tell.
    events += "event: done\ndata: " +
              (progress.run > 0 ? progress.outcome
                                : std::string("No collection has run.")) +
              "\n\n";
  }
  return events;
}

// Runs before the routes, in an order that matters: the target's length, its percent-encoding, the
// method, and only then host and token. A malformed target is thus refused before its query is
// used, whoever sends it.
httplib::Server::HandlerResponse DashboardServer::Impl::Admit(
    const httplib::Request& req, httplib::Response& res) const {
  using Handled = httplib::Server::HandlerResponse;
  // A target of exactly kMaxTargetLength still passes.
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
  // Set only when the query names a token, so CheckAccess can tell a missing one from an empty
  // one.
  if (query_token) access.query_token = *query_token;
  switch (CheckAccess(access, settings.listen, port, settings.token)) {
    case Access::kAllowed:
      return Handled::Unhandled;
    case Access::kAllowedSetCookie:
      // The browser sends the cookie with later requests, so the token has to be in the URL only
      // once. HttpOnly hides it from scripts, SameSite=Strict keeps it off requests that other
      // sites cause, and without an expiry it lasts for the browser's session.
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

// Checks the whole query before touching the figures. Without days it sends HTML the snapshot
// already holds; only a choice of days has the figures rendered for this request.
void DashboardServer::Impl::Page(const httplib::Request& req,
                                 httplib::Response& res) {
  const auto by = ParsePageQuery(Parameter(req, "by"));
  if (const auto* refusal = std::get_if<QueryRefusal>(&by)) {
    Refuse(res, refusal->status, refusal->text);
    return;
  }
  const auto range =
      ParsePageRange(Parameter(req, "from"), Parameter(req, "to"));
  if (const auto* refusal = std::get_if<QueryRefusal>(&range)) {
    Refuse(res, refusal->status, refusal->text);
    return;
  }
  const PeriodKind tab = std::get<PeriodKind>(by);
  const PageRange& days = std::get<PageRange>(range);
  // Holding the pointer keeps this snapshot alive to the end of the request, even when the cache
  // moves on to a newer one, so all parts of the page come from the same figures.
  const std::shared_ptr<const FiguresSnapshot> figures = cache.Current();
  const Language language = ChoosePageLanguage(
      settings.report.language, req.get_header_value("Accept-Language"));
  std::string other_days;  // the figures of the days the query names
  // One of the two days is enough. If the figures failed to load, |other_days| stays empty and the
  // snapshot's own HTML is shown instead.
  if ((days.from || days.to) && figures->failure.empty()) {
    // A copy, because the snapshot is shared with other requests and SetTabWindow changes the
    // overview it is given.
    Overview overview = figures->overview;
    SetTabWindow(overview, figures->readings, figures->options, tab, days.from,
                 days.to);
    other_days = RenderFigures(overview, tab, figures->subtitle, language,
                               figures->marks_token);
  }
  const JobProgress progress = job.Progress(0, milliseconds(0));
  CollectionView collection{.running = progress.running,
                            .ever_run = progress.run > 0,
                            .lines = progress.lines,
                            .outcome = progress.outcome};
  res.set_header("Cache-Control", "no-store");
  // The page's language follows this header unless [SERVE] Language fixes
  // it; a cache must not hand one browser's language to another.
  res.set_header("Vary", "Accept-Language");
  // The HTML is indexed by language and then by tab, so the values of Language must match the
  // order in which the snapshot stores them.
  res.set_content(
      RenderPage(other_days.empty()
                     ? figures->figures_html[static_cast<std::size_t>(language)]
                                            [TabIndex(tab)]
                     : other_days,
                 collection, csrf_token, language),
      "text/html; charset=utf-8");
}

void DashboardServer::Impl::ApiReport(const httplib::Request& req,
                                      httplib::Response& res) {
  // Fetched before the query is parsed, because the snapshot's options are what the query is
  // applied to; the report is then built from that same snapshot.
  const std::shared_ptr<const FiguresSnapshot> figures = cache.Current();
  const auto query = ParseReportQuery(ReportQueryOf(req), figures->options);
  if (const auto* refusal = std::get_if<QueryRefusal>(&query)) {
    Refuse(res, refusal->status, refusal->text);
    return;
  }
  const ReportOptions& options = std::get<ReportOptions>(query);
  // Comes after the parsing, so a bad query gets its own refusal even while the figures cannot be
  // loaded.
  if (!figures->failure.empty()) {
    Refuse(res, 503, figures->failure);
    return;
  }
  // Counts before building, so that a request for too much costs little. With the default limit
  // 40000 periods are built and 40001 refused.
  if (CountReportPeriods(figures->readings, options) >
      settings.limits.max_report_periods) {
    Refuse(res, 400, "Too many periods: choose a longer period or from/to");
    return;
  }
  const UseReport use = BuildReport(figures->readings, options);
  res.set_header("Cache-Control", "no-store");
  res.set_content(FormatJson(use), "application/json");
}

// Sends the file as it is on disk, not the cache's figures. It is read whole before the answer is
// begun, so a failed read can still become a 503.
void DashboardServer::Impl::Readings(httplib::Response& res) {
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
}

void DashboardServer::Impl::Metrics(httplib::Response& res) {
  const std::shared_ptr<const FiguresSnapshot> figures = cache.Current();
  const JobProgress progress = job.Progress(0, milliseconds(0));
  MetricsFigures metrics{.last_reading = figures->last_reading,
                         .use_total = figures->use_total,
                         .last_success_time = progress.success_time,
                         .last_failed_days = std::nullopt,
                         .month_use = std::nullopt,
                         .month_cost = std::nullopt};
  // A run still going has no final count, so the figure is left out until it ends, and also before
  // the first run.
  if (progress.run > 0 && !progress.running) {
    metrics.last_failed_days = progress.failed_days;
  }
  for (const RangeFigures& range : figures->overview.ranges) {
    // Found by its name: if the overview's range were called something else, both month figures
    // would be left out without an error.
    if (range.name != "This month") continue;
    metrics.month_use = range.now.use;
    metrics.month_cost = range.now.cost;
  }
  // The version is that of the Prometheus text format, which a scraper reads from this header.
  res.set_content(MetricsText(metrics),
                  "text/plain; version=0.0.4; charset=utf-8");
}

void DashboardServer::Impl::Collect(const httplib::Request& req,
                                    httplib::Response& res) {
  if (!FromOwnPage(req, res)) return;
  job.Start();
  // Started now or already running: either way the page shows the run.
  res.set_redirect("/", 303);
}

bool DashboardServer::Impl::FromOwnPage(const httplib::Request& req,
                                        httplib::Response& res) const {
  // httplib puts the fields of a URL-encoded form body among the request's parameters, so this
  // finds the page's hidden field; Parameter reads the other form fields the same way.
  const std::string csrf =
      req.has_param("csrf") ? req.get_param_value("csrf") : std::string();
  if (!PostAllowed(req.get_header_value("Origin"), req.get_header_value("Host"),
                   csrf, csrf_token)) {
    Refuse(res, 403, "Forbidden: not from this server's page");
    return false;
  }
  return true;
}

// Turns what |change| does into an answer: false becomes 404, a DatedFileError 409, other
// exceptions 500. The figures are read anew and the browser sent back to the page only after
// success.
void DashboardServer::Impl::ChangeEvents(httplib::Response& res,
                                         const std::function<bool()>& change) {
  if (settings.report.files.events_file.empty()) {
    Refuse(res, 409, "No events file is set");
    return;
  }
  try {
    if (!change()) {
      Refuse(res, 404, "No event the page added on that day");
      return;
    }
  } catch (const DatedFileError& failure) {
    Refuse(res, 409, FailureText(failure));
    return;
  } catch (const std::exception& failure) {
    Refuse(res, 500, FailureTextNamingFile(failure));
    return;
  }
  // The next page shows the figures of the file as it is now.
  cache.Fresh();
  res.set_redirect("/", 303);
}

void DashboardServer::Impl::Mark(const httplib::Request& req,
                                 httplib::Response& res) {
  // Checked before the form is parsed, so a post from elsewhere learns nothing about its fields
  // and changes nothing.
  if (!FromOwnPage(req, res)) return;
  const auto event = ParseMark({.action = Parameter(req, "action"),
                                .day = Parameter(req, "day"),
                                .value = Parameter(req, "value")});
  if (const auto* refusal = std::get_if<QueryRefusal>(&event)) {
    Refuse(res, refusal->status, refusal->text);
    return;
  }
  const MarkFiles files{settings.report.files.events_file,
                        settings.report.files.csv_file};
  // Capturing by reference works because ChangeEvents runs the function before it returns. It
  // returns true throughout: adding a row either succeeds or throws, so the 404 is for RemoveMark
  // alone.
  ChangeEvents(res, [&] {
    AddEventRow(files, std::get<Event>(event));
    return true;
  });
}

void DashboardServer::Impl::RemoveMark(const httplib::Request& req,
                                       httplib::Response& res) {
  if (!FromOwnPage(req, res)) return;
  const std::optional<std::string> day_text = Parameter(req, "day");
  const std::optional<Day> day = ParseDateText(day_text.value_or(""));
  if (!day) {
    Refuse(res, 400, "Not a date: '" + ShownText(day_text.value_or("")) + "'");
    return;
  }
  const MarkFiles files{settings.report.files.events_file,
                        settings.report.files.csv_file};
  // False when there was no such row to remove, which ChangeEvents answers with 404.
  ChangeEvents(res, [&] { return RemovePageEventRow(files, *day); });
}

void DashboardServer::Impl::Events(httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  // The head alone: the connection loop writes the events (StreamEvents).
  res.set_content("", "text/event-stream");
}

// Called once, from the constructor, so the routes are complete before a worker looks one up.
void DashboardServer::Impl::Route() {
  RouteRules();
  RoutePages();
  RouteAssets();
}

void DashboardServer::Impl::RouteRules() {
  server.set_default_headers(SecurityHeaders());
  server.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) {
        return Admit(req, res);
      });
  // A refused request's body is not read by httplib: the connection
  // closes rather than read it as a request of its own.
  server.set_post_routing_handler(
      [](const httplib::Request& req, httplib::Response& res) {
        const std::string length = req.get_header_value("Content-Length");
        // Only a refused request that announced a body matters: a POST with "Content-Length: 20"
        // answered 401 leaves those 20 bytes unread.
        if (res.status < 400 || length.empty() || length == "0") return;
        // set_header adds a header rather than replacing one, so what httplib has already put
        // there goes first. Serve then finds "Connection: close" in the head and has the loop
        // close the connection.
        res.headers.erase("Keep-Alive");
        res.headers.erase("Connection");
        res.set_header("Connection", "close");
      });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Keeps the text that Refuse has given; only errors httplib raises itself, such as 404 for an
    // unknown path, arrive here without a body.
    if (!res.body.empty()) return;
    const char* text = res.status == 404   ? "Not found"
                       : res.status == 413 ? "Request too large"
                       : res.status == 414 ? "URL too long"
                                           : "Bad request";
    res.set_content(std::string(text) + "\n", std::string(kPlainText));
  });
}

// The handlers keep |this|, which stays valid because Impl lives on the heap and is never moved.
void DashboardServer::Impl::RoutePages() {
  server.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
    Page(req, res);
  });
  server.Get("/api/report",
             [this](const httplib::Request& req, httplib::Response& res) {
               ApiReport(req, res);
             });
  server.Get("/readings.csv",
             [this](const httplib::Request&, httplib::Response& res) {
               Readings(res);
             });
  server.Get("/metrics", [this](const httplib::Request&,
                                httplib::Response& res) { Metrics(res); });
  server.Post("/collect",
              [this](const httplib::Request& req, httplib::Response& res) {
                Collect(req, res);
              });
  server.Post("/mark", [this](const httplib::Request& req,
                              httplib::Response& res) { Mark(req, res); });
  server.Post("/events/remove",
              [this](const httplib::Request& req, httplib::Response& res) {
                RemoveMark(req, res);
              });
  server.Get(
      "/collect/events",
      [this](const httplib::Request&, httplib::Response& res) { Events(res); });
}

void DashboardServer::Impl::RouteAssets() {
  for (const Asset& asset : Assets()) {
    server.Get(std::string(asset.path),
               [asset](const httplib::Request&, httplib::Response& res) {
                 // For 3600 seconds, an hour, a browser may use its copy without asking again.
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

// The threads work on Impl, so they have to end before impl_ is released.
DashboardServer::~DashboardServer() { Stop(); }

int DashboardServer::Start() {
  const ListenAddress& listen = impl_->settings.listen;
  // The figures are there before the first request asks, and on the
  // broker.
  impl_->hub.Start(*impl_->cache.Current());
  // Holds the port asked for and, after the loop's Start, the one listened on; with port 0 the two
  // differ.
  int port = listen.port;
  // The hub is already running if this fails; the destructor's Stop ends it after the exception.
  switch (impl_->loop.Start(listen.host, port)) {
    case ListenOutcome::kListening:
      impl_->port = port;
      return port;
    case ListenOutcome::kInUse:
      throw Exception("Cannot listen on " + listen.Authority(listen.port) +
                      ": the address is in use");
    case ListenOutcome::kFailed:
      break;
  }
  throw Exception("Cannot listen on " + listen.Authority(listen.port));
}

std::string DashboardServer::Url() const {
  // Uses the port actually listened on, so it is of use only after Start; before that the URL has
  // port 0.
  return "http://" + impl_->settings.listen.Authority(impl_->port) + "/";
}

bool DashboardServer::StartCollection() { return impl_->job.Start(); }

void DashboardServer::Stop() {
  std::call_once(impl_->stopped, [this] {
    // The run first: it finishes its current file and saves; the event
    // streams then tell its end before they close.
    impl_->job.Stop();
    impl_->loop.Stop();
    // Comes after the job's end, since a run publishes its figures to the hub.
    impl_->hub.Stop();
  });
}

}  // namespace torvalin
