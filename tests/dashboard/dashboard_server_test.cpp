// The server in this process on a loopback port, asked by an HTTP client
// and by raw sockets for what no client would send.
#include "dashboard/dashboard_server.h"

#include <httplib.h>

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "calendar/calendar.h"
#include "loopback/loopback_client.h"
#include "loopback/loopback_server.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "support/change_clock.h"
#include "support/meter_server.h"
#include "support/temp_folder.h"
#include "table/text_file_reader.h"
#include "text/markup_escape.h"

namespace torvalin {
namespace {

using std::chrono::milliseconds;

constexpr char kToken[] = "0123456789abcdef0123";

class DashboardServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    csv_ = folder_.Write("Values.csv",
                         "Date;Value\r\n2024-01-01;100\r\n2024-02-01;131\r\n"
                         "2024-03-01;160\r\n");
  }

  // Starts a server with |token| on |host|, collecting from the meter.
  void Start(std::string token = "", std::string host = "127.0.0.1",
             ServerLimits limits = {}) {
    DashboardSettings settings;
    settings.listen = {host, 0};
    settings.token = std::move(token);
    settings.report.files.csv_file = csv_;
    if (!events_.empty()) {
      settings.report.files.events_file = events_;
      settings.report.files.events_file_optional = true;
    }
    settings.run = {meter_.FolderUrl(), "3", folder_.Path(""), csv_};
    settings.limits = limits;
    settings.report.language = language_;
    server_ = std::make_unique<DashboardServer>(std::move(settings));
    port_ = server_->Start();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(30, 0);
  }

  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

  // The CSRF field of the page.
  std::string Csrf() {
    const auto page = client_->Get("/");
    std::smatch match;
    const std::string body = page ? page->body : "";
    if (!std::regex_search(body, match,
                           std::regex("name=\"csrf\" value=\"([0-9a-f]+)\""))) {
      return "";
    }
    return match[1];
  }

  testing::TempFolder folder_;
  testing::MeterServer meter_;
  std::string csv_;
  std::string events_;                // empty: none
  std::optional<Language> language_;  // [SERVE] Language
  std::unique_ptr<DashboardServer> server_;
  std::unique_ptr<httplib::Client> client_;
  int port_ = 0;
};

TEST_F(DashboardServerTest, EveryAnswerCarriesTheSecurityHeaders) {
  Start();
  for (const char* path :
       {"/", "/app.css", "/app.js", "/favicon.svg", "/api/report", "/metrics",
        "/readings.csv", "/nowhere"}) {
    const auto answer = client_->Get(path);
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->get_header_value("Content-Security-Policy"),
              "default-src 'self'")
        << path;
    EXPECT_EQ(answer->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(answer->get_header_value("Referrer-Policy"), "same-origin");
    EXPECT_EQ(answer->get_header_value("X-Frame-Options"), "DENY");
  }
  EXPECT_EQ(client_->Get("/nowhere")->status, 404);
  EXPECT_EQ(client_->Get("/readings.csv")->body, testing::ReadBytes(csv_));
  const auto page = client_->Get("/?by=week");
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("<a data-by=\"week\" href=\"/?by=week\" "
                            "aria-current=\"page\">"),
            std::string::npos);
}

// The page in the browser's language or the one the settings fix, with
// its texts, numbers and dates, and a reply no cache hands to a browser
// of another language.
TEST_F(DashboardServerTest, ThePageSpeaksTheBrowsersLanguageOrTheSettingsOne) {
  csv_ = folder_.Write("Values.csv",
                       "Date;Value\r\n2024-01-01;100\r\n2024-02-01;1334.5\r\n"
                       "2024-03-01;2600\r\n");
  struct Case {
    std::optional<Language> fixed;
    const char* accept_language;  // nullptr: none sent
    const char* lang;
    std::vector<std::string> parts;
  };
  // January's use: 30 of the 31 days from 100 to 1334.5.
  const Case cases[] = {
      {std::nullopt,
       nullptr,
       "en",
       {"<h2>Readings</h2>", ">Collect now</button>",
        "<th scope=\"row\" data-period=\"2024-01\">Jan 2024</th><td "
        "data-label=\"Use (m³)\">1,194.68</td>",
        "<time datetime=\"2024-03-01\">1 Mar 2024</time>"}},
      {std::nullopt,
       "de-AT,de;q=0.9,en;q=0.8",
       "de",
       {"<h2>Zählerstände</h2>", ">Jetzt abrufen</button>",
        "<th scope=\"col\">Verbrauch (m³)</th>",
        "<th scope=\"row\" data-period=\"2024-01\">Jan. 2024</th><td "
        "data-label=\"Verbrauch (m³)\">1.194,68</td>",
        "<time datetime=\"2024-03-01\">01.03.2024</time>"}},
      {std::nullopt,
       "fr, nl;q=0.5, de;q=0.4",
       "nl",
       {"<h2>Meterstanden</h2>", ">Nu ophalen</button>",
        "<th scope=\"row\" data-period=\"2024-01\">jan 2024</th><td "
        "data-label=\"Verbruik (m³)\">1.194,68</td>",
        "<time datetime=\"2024-03-01\">01-03-2024</time>"}},
      {std::nullopt, "fr", "en", {"<h2>Readings</h2>"}},
      {Language::kDutch, "de", "nl", {"<h2>Meterstanden</h2>"}},
      {Language::kEnglish, "de, nl", "en", {"<h2>Readings</h2>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    language_ = c.fixed;
    Start();
    httplib::Headers headers;
    if (c.accept_language)
      headers.emplace("Accept-Language", c.accept_language);
    for (const char* path : {"/", "/?by=month"}) {
      const auto page = client_->Get(path, headers);
      ASSERT_TRUE(page);
      EXPECT_EQ(page->status, 200);
      EXPECT_EQ(page->get_header_value("Vary"), "Accept-Language");
      EXPECT_NE(page->body.find(std::string("<html lang=\"") + c.lang + "\">"),
                std::string::npos)
          << page->body.substr(0, 200);
      for (const std::string& part : c.parts) {
        EXPECT_NE(page->body.find(part), std::string::npos) << part;
      }
    }
    server_->Stop();
  }
}

TEST_F(DashboardServerTest, AnswersOnlyItsOwnHostOnLoopback) {
  Start();
  struct Case {
    std::string host;
    int status;
  };
  const Case cases[] = {
      {Host(), 200},
      {"localhost:" + std::to_string(port_), 200},
      {"rebound.example:" + std::to_string(port_), 421},
      {"127.0.0.1", 421},
  };
  for (const Case& c : cases) {
    const auto answer = client_->Get("/", {{"Host", c.host}});
    ASSERT_TRUE(answer) << c.host;
    EXPECT_EQ(answer->status, c.status) << c.host;
  }
}

TEST_F(DashboardServerTest, TheTokenComesByCookieBearerOrOnceByQuery) {
  Start(kToken, "0.0.0.0");
  EXPECT_EQ(client_->Get("/")->status, 401);
  EXPECT_EQ(
      client_->Get("/metrics", {{"Authorization", "Bearer nope"}})->status,
      401);
  EXPECT_EQ(client_
                ->Get("/metrics",
                      {{"Authorization", std::string("Bearer ") + kToken}})
                ->status,
            200);
  const auto first = client_->Get(std::string("/?by=day&token=") + kToken);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 303);
  EXPECT_EQ(first->get_header_value("Location"), "/?by=day");
  const std::string cookie = first->get_header_value("Set-Cookie");
  EXPECT_EQ(cookie, std::string("torvalin_token=") + kToken +
                        "; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_EQ(
      client_->Get("/", {{"Cookie", std::string("torvalin_token=") + kToken}})
          ->status,
      200);
  // The token is never shown back.
  const auto refused = client_->Get("/?token=wrong");
  EXPECT_EQ(refused->body.find(kToken), std::string::npos);
}

TEST_F(DashboardServerTest, TheTokensRedirectKeepsTheQueryAndStaysHere) {
  Start(kToken, "0.0.0.0");
  const std::string token = std::string("token=") + kToken;
  struct Case {
    std::string target;
    std::string location;
  };
  const Case cases[] = {
      {"/api/report?by=day&from=2024-01-01&" + token + "&to=2024-02-01",
       "/api/report?by=day&from=2024-01-01&to=2024-02-01"},
      {"//evil.example/?" + token, "/evil.example/"},
  };
  for (const Case& c : cases) {
    const auto answer = client_->Get(c.target);
    ASSERT_TRUE(answer) << c.target;
    EXPECT_EQ(answer->status, 303) << c.target;
    EXPECT_EQ(answer->get_header_value("Location"), c.location) << c.target;
  }
}

TEST_F(DashboardServerTest, APostFromElsewhereStartsNothing) {
  Start();
  const std::string csrf = Csrf();
  ASSERT_FALSE(csrf.empty());
  const std::string own = "http://" + Host();
  // Differs from the page's field in its first digit, whatever that digit is.
  std::string wrong = csrf;
  wrong[0] = wrong[0] == '0' ? '1' : '0';
  struct Case {
    const char* what;
    httplib::Headers headers;
    std::string body;
  };
  const Case cases[] = {
      {"no Origin", {}, "csrf=" + csrf},
      {"another origin", {{"Origin", "http://evil.example"}}, "csrf=" + csrf},
      {"Origin null", {{"Origin", "null"}}, "csrf=" + csrf},
      {"no CSRF field", {{"Origin", own}}, ""},
      {"a wrong CSRF field", {{"Origin", own}}, "csrf=" + wrong},
  };
  for (const Case& c : cases) {
    const auto answer = client_->Post("/collect", c.headers, c.body,
                                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, 403) << c.what;
  }
  EXPECT_TRUE(meter_.targets().empty()) << "no collection asked the meter";
  EXPECT_NE(
      client_->Get("/")->body.find("No collection since the server started."),
      std::string::npos);
}

// The CSV file of 31 days rising by 10 from 100 on 2026-01-01, and a newest
// reading of 11111 on 2026-02-01 that the figures leave out.
std::string MisreadValues() {
  std::string values = "Date;Value\r\n";
  for (int i = 0; i < 31; ++i) {
    values += DateText(*ParseDateText("2026-01-01") + std::chrono::days(i)) +
              ";" + std::to_string(100 + 10 * i) + "\r\n";
  }
  return values + "2026-02-01;11111\r\n";
}

constexpr char kLeftOut[] = "11111 on 2026-02-01 left out";
// The same note as the page writes it, its day in the page's language.
constexpr char kLeftOutOnPage[] =
    "11,111 on <time datetime=\"2026-02-01\">1 Feb 2026</time> left out";

// Each mark of the page adds its row to the events file, or takes out one
// it added, every other byte as it was, and the figures follow at once.
TEST_F(DashboardServerTest, TheMarksWriteTheEventsFileAndTheFiguresFollow) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nullopt: no events file
    const char* path;
    std::string form;
    std::string after;
    bool left_out;  // after it
  };
  const std::string users_row =
      "Date;Event;Value;Note\r\n2026-01-05;correct;140;camera";
  const Case cases[] = {
      {"ignore, the file not there yet", std::nullopt, "/mark",
       "action=ignore&day=2026-02-01",
       "Date;Event;Value;Note\n2026-02-01;ignore;;from the page\n", false},
      {"correct, after a last line without its end", users_row, "/mark",
       "action=correct&day=2026-02-01&value=412%2C5",
       users_row + "\r\n2026-02-01;correct;412.5;from the page\r\n", false},
      {"keep", users_row + "\r\n", "/mark", "action=keep&day=2026-02-01",
       users_row + "\r\n2026-02-01;keep;;from the page\r\n", false},
      {"remove the row the page added",
       users_row + "\r\n2026-02-01;ignore;;from the page\r\n# a note\r\n",
       "/events/remove", "day=2026-02-01", users_row + "\r\n# a note\r\n",
       true},
  };
  csv_ = folder_.Write("Values.csv", MisreadValues());
  events_ = folder_.Path("Events.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(testing::FsPath(events_));
    if (c.before) testing::WriteBytes(events_, *c.before);
    Start();
    const bool left_out_before =
        client_->Get("/")->body.find(kLeftOutOnPage) != std::string::npos;
    EXPECT_NE(left_out_before, c.left_out);
    const auto answer = client_->Post(c.path, {{"Origin", "http://" + Host()}},
                                      "csrf=" + Csrf() + "&" + c.form,
                                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 303) << answer->body;
    EXPECT_EQ(answer->get_header_value("Location"), "/");
    EXPECT_EQ(testing::ReadBytes(events_), c.after);
    const std::string page = client_->Get("/")->body;
    EXPECT_EQ(page.find(kLeftOutOnPage) != std::string::npos, c.left_out)
        << page;
    const std::string report = client_->Get("/api/report?by=day")->body;
    EXPECT_EQ(report.find(kLeftOut) != std::string::npos, c.left_out) << report;
    server_.reset();
  }
}

TEST_F(DashboardServerTest, ARefusedMarkLeavesTheEventsFileAsItWas) {
  csv_ = folder_.Write("Values.csv", MisreadValues());
  const std::string before =
      "Date;Event;Value;Note\r\n2026-01-05;correct;140;camera\r\n";
  events_ = folder_.Write("Events.csv", before);
  Start();
  const std::string csrf = Csrf();
  ASSERT_FALSE(csrf.empty());
  const std::string own = "http://" + Host();
  struct Case {
    const char* name;
    const char* path;
    httplib::Headers headers;
    std::string body;
    int status;
    std::string text;  // the start of the refusal's
  };
  const Case cases[] = {
      {"no token",
       "/mark",
       {{"Origin", own}},
       "action=ignore&day=2026-02-01",
       403,
       "Forbidden"},
      {"a foreign Origin",
       "/mark",
       {{"Origin", "http://evil.example"}},
       "csrf=" + csrf + "&action=ignore&day=2026-02-01",
       403,
       "Forbidden"},
      {"no Origin",
       "/events/remove",
       {},
       "csrf=" + csrf + "&day=2026-01-05",
       403,
       "Forbidden"},
      {"a value that is not a number",
       "/mark",
       {{"Origin", own}},
       "csrf=" + csrf + "&action=correct&day=2026-02-01&value=12a",
       400,
       "Not a reading: '12a'"},
      {"a correct without a value",
       "/mark",
       {{"Origin", own}},
       "csrf=" + csrf + "&action=correct&day=2026-02-01",
       400,
       "Not a reading: ''"},
      {"a value no meter reads",
       "/mark",
       {{"Origin", own}},
       "csrf=" + csrf + "&action=correct&day=2026-02-01&value=-3",
       400,
       "Not a reading: '-3'"},
      {"a meter change",
       "/mark",
       {{"Origin", own}},
       "csrf=" + csrf + "&action=meter-change&day=2026-02-01&value=0",
       400,
       "Unknown action: 'meter-change'"},
      {"a day that is none",
       "/mark",
       {{"Origin", own}},
       "csrf=" + csrf + "&action=ignore&day=2026-02-30",
       400,
       "Not a date: '2026-02-30'"},
      {"a day that has an event",
       "/mark",
       {{"Origin", own}},
       "csrf=" + csrf + "&action=ignore&day=2026-01-05",
       409,
       events_ + ":3:1:"},
      {"the user's own row",
       "/events/remove",
       {{"Origin", own}},
       "csrf=" + csrf + "&day=2026-01-05",
       404,
       "No event the page added"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = client_->Post(c.path, c.headers, c.body,
                                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_TRUE(answer->body.starts_with(c.text)) << answer->body;
    EXPECT_EQ(testing::ReadBytes(events_), before);
  }
  EXPECT_NE(client_->Get("/")->body.find(kLeftOutOnPage), std::string::npos);
}

TEST_F(DashboardServerTest, CollectNowStreamsTheDaysAndRefreshesTheFigures) {
  Start();
  const std::string before = client_->Get("/?by=day")->body;
  const auto started =
      client_->Post("/collect", {{"Origin", "http://" + Host()}},
                    "csrf=" + Csrf(), "application/x-www-form-urlencoded");
  ASSERT_TRUE(started);
  EXPECT_EQ(started->status, 303);
  EXPECT_EQ(started->get_header_value("Location"), "/");

  const auto events = client_->Get("/collect/events");
  ASSERT_TRUE(events);
  EXPECT_EQ(events->get_header_value("Content-Type"), "text/event-stream");
  const std::regex day(
      "event: day\ndata: \\d{4}-\\d\\d-\\d\\d  fetched  12\\.50\n\n");
  EXPECT_EQ(std::distance(std::sregex_iterator(events->body.begin(),
                                               events->body.end(), day),
                          std::sregex_iterator()),
            3)
      << events->body;
  EXPECT_NE(events->body.find("event: done\ndata: Collection finished.\n\n"),
            std::string::npos)
      << events->body;
  EXPECT_EQ(meter_.targets().size(), 3u);

  // The three new days are in the table of days, and the run on the page.
  const std::string after = client_->Get("/?by=day")->body;
  EXPECT_NE(after, before);
  EXPECT_NE(after.find("Collection finished."), std::string::npos);
  const auto metrics = client_->Get("/metrics")->body;
  EXPECT_NE(metrics.find("torvalin_last_collection_failures 0\n"),
            std::string::npos);
  EXPECT_NE(metrics.find("torvalin_meter_reading 12.5\n"), std::string::npos)
      << metrics;
}

TEST_F(DashboardServerTest, BadRequestsGetAShortRefusalAndOthersAreServed) {
  Start();
  struct Case {
    std::string path;
    httplib::Headers headers;
    int status;
  };
  const Case cases[] = {
      {"/?by=" + std::string(2100, 'a'), {}, 414},
      {"/?by=%zz", {}, 400},
      {"/?by=fortnight", {}, 400},
      {"/api/report?from=2024-02-30", {}, 400},
      {"/api/report?from=2024-03-01&to=2024-02-01", {}, 400},
      {"/api/report?compare=maybe", {}, 400},
      {"/", {{"X-Long", std::string(9000, 'x')}}, 400},
  };
  for (const Case& c : cases) {
    const auto answer = client_->Get(c.path, c.headers);
    ASSERT_TRUE(answer) << c.path.substr(0, 40);
    EXPECT_EQ(answer->status, c.status) << c.path.substr(0, 40);
    EXPECT_LT(answer->body.size(), 200u);
  }
  const auto put = client_->Put("/", "x", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 405);
  EXPECT_EQ(client_->Get("/")->status, 200);
}

TEST_F(DashboardServerTest, AClientSendingAByteAtATimeLosesItsConnection) {
  ServerLimits limits;
  limits.request_time = milliseconds(500);
  Start("", "127.0.0.1", limits);
  loopback::LoopbackClient slow(static_cast<std::uint16_t>(port_));
  const std::string head = "GET / HTTP/1.1\r\nHost: " + Host() +
                           "\r\nX-Slow: " + std::string(200, 'x');
  bool closed = false;
  // Sending on long after the limit: the server has hung up before the end.
  for (char byte : head) {
    if (!slow.Send(std::string(1, byte))) break;
    slow.Read(milliseconds(20), closed);
    if (closed) break;
  }
  EXPECT_TRUE(closed);
  // Others are served all the while.
  EXPECT_EQ(client_->Get("/")->status, 200);
}

TEST_F(DashboardServerTest, RequestsSentTogetherAreEachAnswered) {
  Start();
  loopback::LoopbackClient client(static_cast<std::uint16_t>(port_));
  const std::string host = "Host: " + Host() + "\r\n";
  ASSERT_TRUE(client.Send("GET /favicon.svg HTTP/1.1\r\n" + host + "\r\n" +
                          "GET /metrics HTTP/1.1\r\n" + host +
                          "Connection: close\r\n\r\n"));
  bool closed = false;
  std::string answers;
  while (!closed) {
    const std::string more = client.Read(milliseconds(10000), closed);
    if (more.empty() && !closed) break;
    answers += more;
  }
  EXPECT_TRUE(closed);
  const std::size_t first = answers.find("HTTP/1.1 200 OK");
  const std::size_t second = answers.find("HTTP/1.1 200 OK", first + 1);
  EXPECT_NE(first, std::string::npos) << answers;
  EXPECT_NE(second, std::string::npos) << answers;
  EXPECT_NE(answers.find("<svg"), std::string::npos);
  EXPECT_NE(answers.find("torvalin_meter_reading 160"), std::string::npos);
}

// What a raw connection is answered to |bytes|, read until the server
// closes it or 10 s pass.
struct Exchange {
  std::string answers;
  bool closed = false;
};

Exchange Talk(int port, const std::string& bytes) {
  loopback::LoopbackClient client(static_cast<std::uint16_t>(port));
  Exchange exchange;
  client.Send(bytes);
  exchange.answers = client.Read(milliseconds(10000), exchange.closed);
  return exchange;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A request refused before its body is read must not have that body read
// as a request of its own: a rebinding page's POST would carry a request
// with the server's own Host.
TEST_F(DashboardServerTest, ARefusedRequestsBodyIsNeverReadAsARequest) {
  Start();
  const std::string own = "Host: " + Host() + "\r\n";
  const std::string smuggled = "GET /metrics HTTP/1.1\r\n" + own + "\r\n";
  const std::string length =
      "Content-Length: " + std::to_string(smuggled.size()) + "\r\n";
  struct Case {
    const char* what;
    std::string head;
    int status;
  };
  const Case cases[] = {
      {"another Host",
       "POST /collect HTTP/1.1\r\nHost: evil.test:" + std::to_string(port_) +
           "\r\n" + length,
       421},
      {"a method not allowed", "PUT / HTTP/1.1\r\n" + own + length, 405},
      {"bad percent-encoding", "POST /%zz HTTP/1.1\r\n" + own + length, 400},
      {"a refused POST", "POST /collect HTTP/1.1\r\n" + own + length, 403},
      {"a GET with a Content-Length", "GET / HTTP/1.1\r\n" + own + length, 400},
      {"Content-Length with Transfer-Encoding",
       "POST /collect HTTP/1.1\r\n" + own + length +
           "Transfer-Encoding: chunked\r\n",
       400},
      {"two different Content-Lengths",
       "POST /collect HTTP/1.1\r\n" + own + "Content-Length: 0\r\n" + length,
       400},
      {"two equal Content-Lengths",
       "POST /collect HTTP/1.1\r\n" + own + length + length, 400},
      {"two Host headers",
       "POST /collect HTTP/1.1\r\nHost: evil.test\r\n" + own + length, 400},
  };
  for (const Case& c : cases) {
    const Exchange exchange = Talk(port_, c.head + "\r\n" + smuggled);
    EXPECT_EQ(
        exchange.answers.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0),
        0u)
        << c.what << "\n"
        << exchange.answers;
    EXPECT_EQ(Count(exchange.answers, "HTTP/1.1 "), 1u) << c.what;
    EXPECT_EQ(exchange.answers.find("torvalin_"), std::string::npos) << c.what;
    EXPECT_TRUE(exchange.closed) << c.what;
  }
  EXPECT_TRUE(meter_.targets().empty()) << "no collection asked the meter";
}

// Bodies and heads have bounds, told before the bytes are held: a client
// claiming a gigabyte, sending a chunked body or endless header lines is
// refused at once and its connection closed.
TEST_F(DashboardServerTest,
       BodiesAndHeadsBeyondTheirBoundsAreRefusedAndClosed) {
  Start();
  const std::string post = "POST /collect HTTP/1.1\r\nHost: " + Host() +
                           "\r\nOrigin: http://" + Host() + "\r\n";
  std::string many_lines;
  for (int i = 0; i < 65; ++i) many_lines += "X-a: b\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  };
  const Case cases[] = {
      {"a gigabyte's length",
       post + "Content-Length: 1000000000\r\n\r\ncsrf=", 413},
      {"a chunked body",
       post + "Transfer-Encoding: chunked\r\n\r\n5\r\ncsrf=\r\n", 411},
      {"65 header lines", "GET / HTTP/1.1\r\n" + many_lines, 431},
      {"a head of 18 KB",
       "GET / HTTP/1.1\r\nX-a: " + std::string(6000, 'b') + "\r\nX-b: " +
           std::string(6000, 'b') + "\r\nX-c: " + std::string(6000, 'b'),
       431},
  };
  for (const Case& c : cases) {
    const Exchange exchange = Talk(port_, c.bytes);
    EXPECT_EQ(
        exchange.answers.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0),
        0u)
        << c.what << "\n"
        << exchange.answers;
    EXPECT_NE(exchange.answers.find("Content-Security-Policy: default-src "
                                    "'self'\r\n"),
              std::string::npos)
        << c.what;
    EXPECT_TRUE(exchange.closed) << c.what;
  }
  EXPECT_EQ(client_->Get("/")->status, 200);
}

TEST_F(DashboardServerTest, ARangeHeaderIsIgnoredAndTheWholeFileSent) {
  Start();
  // Each range the whole file again.
  std::string ranges = "bytes=0-";
  for (int i = 1; i < 2700; ++i) ranges += ",0-";
  for (const std::string& range : {std::string("bytes=0-3"), ranges}) {
    const auto answer = client_->Get("/readings.csv", {{"Range", range}});
    ASSERT_TRUE(answer) << range.substr(0, 20);
    EXPECT_EQ(answer->status, 200) << range.substr(0, 20);
    EXPECT_EQ(answer->body, testing::ReadBytes(csv_)) << range.substr(0, 20);
  }
}

TEST_F(DashboardServerTest, ASecondServerOnTheSamePortFailsToStart) {
  Start();
  DashboardSettings settings;
  settings.listen = {"127.0.0.1", port_};
  settings.report.files.csv_file = csv_;
  DashboardServer second(std::move(settings));
  try {
    second.Start();
    ADD_FAILURE() << "the second server started";
  } catch (const Exception& failure) {
    EXPECT_STREQ(
        failure.what(),
        ("Cannot listen on " + Host() + ": the address is in use").c_str());
  }
  EXPECT_EQ(client_->Get("/")->status, 200);
}

// More slow clients and event streams than the server has threads: the
// others are served all the same.
TEST_F(DashboardServerTest, SlowClientsAndEventStreamsLeaveTheOthersServed) {
  // A meter that keeps the run going until the test ends.
  std::atomic<bool> released{false};
  loopback::LoopbackServer stalling_meter(
      [&released](loopback::Connection& connection) {
        connection.ReadRequestHead(std::chrono::seconds(5));
        while (!released) connection.WaitForPeerClose(milliseconds(50));
      });
  DashboardSettings settings;
  settings.listen = {"127.0.0.1", 0};
  settings.report.files.csv_file = csv_;
  settings.run = {stalling_meter.BaseUrl() + "/", "3", folder_.Path(""), csv_};
  settings.limits.threads = 2;
  settings.limits.request_time = std::chrono::seconds(60);
  DashboardServer server(std::move(settings));
  const int port = server.Start();
  ASSERT_TRUE(server.StartCollection());
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  std::vector<std::unique_ptr<loopback::LoopbackClient>> others;
  for (int i = 0; i < 8; ++i) {
    others.push_back(std::make_unique<loopback::LoopbackClient>(
        static_cast<std::uint16_t>(port)));
    ASSERT_TRUE(others.back()->Send("GET / HTTP/1.1\r\n" + host + "X-Slow: "));
    others.push_back(std::make_unique<loopback::LoopbackClient>(
        static_cast<std::uint16_t>(port)));
    ASSERT_TRUE(others.back()->Send("GET /collect/events HTTP/1.1\r\n" + host +
                                    "\r\n"));
  }
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(20, 0);
  for (int i = 0; i < 3; ++i) {
    const auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics) << "request " << i;
    EXPECT_EQ(metrics->status, 200);
  }
  bool closed = false;
  const std::string stream = others[1]->Read(milliseconds(100), closed);
  EXPECT_NE(stream.find("Content-Type: text/event-stream"), std::string::npos)
      << stream;
  EXPECT_FALSE(closed);
  released = true;
  server.Stop();
}

TEST_F(DashboardServerTest, ConnectionsFromOneAddressHaveALimit) {
  ServerLimits limits;
  limits.connections_per_peer = 3;
  Start("", "127.0.0.1", limits);
  // Three kept alive, each answered once, so that the server holds them.
  std::vector<std::unique_ptr<loopback::LoopbackClient>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<loopback::LoopbackClient>(
        static_cast<std::uint16_t>(port_)));
    ASSERT_TRUE(held.back()->Send(
        "GET /favicon.svg HTTP/1.1\r\nHost: " + Host() + "\r\n\r\n"));
    std::string answer;
    bool closed = false;
    for (int wait = 0;
         wait < 100 && !closed && answer.find("</svg>") == std::string::npos;
         ++wait) {
      answer += held.back()->Read(milliseconds(100), closed);
    }
    ASSERT_NE(answer.find("</svg>"), std::string::npos) << i;
  }
  // The fourth is closed unanswered; the server reads on for the others.
  const Exchange refused =
      Talk(port_, "GET / HTTP/1.1\r\nHost: " + Host() + "\r\n\r\n");
  EXPECT_TRUE(refused.closed);
  EXPECT_EQ(refused.answers, "");
  ASSERT_TRUE(held[0]->Send("GET /metrics HTTP/1.1\r\nHost: " + Host() +
                            "\r\nConnection: close\r\n\r\n"));
  bool closed = false;
  EXPECT_EQ(held[0]->Read(milliseconds(10000), closed).rfind("HTTP/1.1 200", 0),
            0u);
  EXPECT_TRUE(closed);
}

TEST_F(DashboardServerTest, StopEndsAnOpenEventStreamAndKeptAliveConnections) {
  Start();
  ASSERT_EQ(client_->Get("/")->status, 200);  // kept alive
  loopback::LoopbackClient listener(static_cast<std::uint16_t>(port_));
  ASSERT_TRUE(listener.Send("GET /collect/events HTTP/1.1\r\nHost: " + Host() +
                            "\r\n\r\n"));
  bool closed = false;
  listener.Read(milliseconds(200), closed);
  server_->Stop();
  const std::string rest = listener.Read(milliseconds(10000), closed);
  EXPECT_TRUE(closed);
}

TEST_F(DashboardServerTest, StopLetsARunningCollectionFinishItsFileAndSave) {
  // A meter that answers slowly, so that the stop comes amid the run.
  loopback::LoopbackServer slow_meter([](loopback::Connection& connection) {
    connection.ReadRequestHead(std::chrono::seconds(5));
    connection.WaitForPeerClose(milliseconds(300));
    const std::string body =
        "2024-03-04T10:00:00.000 Value: 12.5 Error: no error\r\n";
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body);
  });
  DashboardSettings settings;
  settings.listen = {"127.0.0.1", 0};
  settings.report.files.csv_file = csv_;
  settings.run = {slow_meter.BaseUrl() + "/", "30", folder_.Path(""), csv_};
  DashboardServer server(std::move(settings));
  const int port = server.Start();
  ASSERT_TRUE(server.StartCollection());
  EXPECT_FALSE(server.StartCollection()) << "one run at a time";

  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(30, 0);
  // The stream's first day, then the stop.
  std::string first;
  client.Get("/collect/events", [&](const char* data, std::size_t length) {
    first.append(data, length);
    return first.find("event: day") == std::string::npos;
  });
  server.Stop();
  const std::string saved = testing::ReadBytes(csv_);
  const auto rows = std::count(saved.begin(), saved.end(), '\n');
  // The three rows before, and at least the day that was being fetched.
  EXPECT_GT(rows, 4);
  EXPECT_LT(rows, 4 + 30) << "the run stopped before its last day";
}

// A CSV file that is no file to read, or one far too large: the page
// and the file's own address say what the reader says of it, at once (the
// endless /dev/zero and a pipe without a writer included).
TEST_F(DashboardServerTest, ACsvFileThatCannotBeReadIsNamedAsTheReaderNamesIt) {
  namespace fs = std::filesystem;
  const std::string big = folder_.Path("big.csv");
  testing::WriteBytes(big, "Date;Value\r\n");
  fs::resize_file(testing::FsPath(big), std::uintmax_t{3} << 30);
  fs::create_directory(testing::FsPath(folder_.Path("folder.csv")));
  std::vector<std::string> cases = {folder_.Path("folder.csv"), big};
#ifndef _WIN32
  const std::string pipe = folder_.Path("pipe.csv");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  cases.push_back(pipe);
  cases.push_back("/dev/zero");
#endif
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    std::string message;
    try {
      TextFileReader reader(path, kUserFileRules);
    } catch (const EInOutError& failure) {
      message = FailureText(failure);
    }
    ASSERT_NE(message, "");
    csv_ = path;
    Start();
    const auto file = client_->Get("/readings.csv");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 503);
    EXPECT_EQ(file->body, message + "\n");
    const auto page = client_->Get("/");
    ASSERT_TRUE(page);
    EXPECT_NE(
        page->body.find("<p class=\"failure\">" + HtmlEscape(message) + "</p>"),
        std::string::npos);
    server_.reset();
  }
}

TEST_F(DashboardServerTest, TheFiguresAreComputedAgainOnlyWhenAFileChanges) {
  ReportSource source;
  source.files.csv_file = csv_;
  ReportCache cache(source);
  const auto first = cache.Current();
  EXPECT_EQ(cache.Current(), first);
  EXPECT_EQ(cache.computations(), 1);

  // The same size, a new modification time.
  namespace fs = std::filesystem;
  const fs::path path = testing::FsPath(csv_);
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
  const auto second = cache.Current();
  EXPECT_NE(second, first);
  EXPECT_EQ(cache.Current(), second);

  testing::WriteBytes(csv_, testing::ReadBytes(csv_) + "2024-04-01;190\r\n");
  const auto third = cache.Current();
  EXPECT_NE(third, second);
  ASSERT_TRUE(third->last_reading);
  EXPECT_EQ(third->last_reading->value, 190);
  EXPECT_EQ(cache.computations(), 3);
  // An old snapshot stays whole for whoever still holds it.
  EXPECT_EQ(first->last_reading->value, 160);
}

// A CSV file rewritten to the same size with its old modification time
// set back (as a copy that keeps the time does, or any rewrite within the
// two seconds of FAT's clock) is new figures, on the page and in the API.
TEST_F(DashboardServerTest, ASameSizeRewriteWithItsOldTimeShowsTheNewFigures) {
  const struct {
    const char* target;
    const char* before;  // the last reading 160, the whole use 60
    const char* after;   // 170, 70
  } cases[] = {
      {"/", "160", "170"},
      {"/api/report", "\"total\": {\"use\": 60", "\"total\": {\"use\": 70"}};
  namespace fs = std::filesystem;
  const fs::path path = testing::FsPath(csv_);
  // A whole second, which every way of setting a time keeps.
  const auto old_time =
      std::chrono::floor<std::chrono::seconds>(fs::last_write_time(path));
  fs::last_write_time(path, old_time);
  Start();
  const auto figures = [&](const std::string& target) {
    const auto answer = client_->Get(target);
    return answer ? answer->body : std::string("no answer");
  };
  for (const auto& c : cases) {
    ASSERT_NE(figures(c.target).find(c.before), std::string::npos) << c.target;
  }

  testing::WaitForTheChangeClockToPass(csv_, folder_.Path("probe"));
  std::string bytes = testing::ReadBytes(csv_);
  bytes.replace(bytes.find(";160"), 4, ";170");
  testing::WriteBytes(csv_, bytes);
  fs::last_write_time(path, old_time);

  for (const auto& c : cases) {
    const std::string body = figures(c.target);
    EXPECT_NE(body.find(c.after), std::string::npos)
        << c.target << ": " << body;
    EXPECT_EQ(body.find(c.before), std::string::npos)
        << c.target << ": " << body;
  }
}

// With the files as they were, a new day still makes new figures: the days
// since the last reading, and the banner of a device that went quiet.
TEST_F(DashboardServerTest, TheFiguresAreComputedAgainOnANewDay) {
  auto now = std::make_shared<LocalDateTime>(LocalDateTime{
      .day = Day(std::chrono::year(2024) / std::chrono::March / 3),
      .time_of_day = std::chrono::hours(23)});
  ReportSource source;
  source.files.csv_file = csv_;
  source.clock = [now] { return *now; };
  source.stale_after = 2;
  ReportCache cache(source);
  const auto first = cache.Current();
  const std::string& months =
      first->figures_html[static_cast<std::size_t>(Language::kEnglish)]
                         [TabIndex(PeriodKind::kMonth)];
  EXPECT_NE(months.find(", 2 days since"), std::string::npos) << months;
  EXPECT_EQ(months.find("id=\"stale\""), std::string::npos) << months;

  *now = {.day = Day(std::chrono::year(2024) / std::chrono::March / 4),
          .time_of_day = std::chrono::minutes(1)};
  const auto second = cache.Current();
  EXPECT_NE(second, first);
  EXPECT_EQ(cache.Current(), second);
  EXPECT_NE(second
                ->figures_html[static_cast<std::size_t>(Language::kEnglish)]
                              [TabIndex(PeriodKind::kMonth)]
                .find("<p id=\"stale\" class=\"banner\" role=\"alert\">no good "
                      "value since 2024-03-01 (3 days)</p>"),
            std::string::npos)
      << second->figures_html[static_cast<std::size_t>(Language::kEnglish)]
                             [TabIndex(PeriodKind::kMonth)];
}

}  // namespace
}  // namespace torvalin
