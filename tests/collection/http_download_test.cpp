// The download as the device sees it: the request bytes, and what each kind
// of answer leaves in the download folder.
#include "collection/http_download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "scripted_server.h"
#include "support/scoped_environment.h"
#include "support/system_errors.h"
#include "support/temp_folder.h"
#ifdef _WIN32
#include "platform/win32_handle.h"
#endif

namespace torvalin {
namespace {

namespace fs = std::filesystem;
using testing::Ending;
using testing::Reply;
using testing::ScopedEnvironment;
using testing::ScriptedServer;
using testing::TempFolder;
using testing::WriteBytes;

constexpr char kAccept[] =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"
    "\r\n";
constexpr char kUserAgent[] =
    "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

// The only request the device may receive for |target|.
std::string ExpectedRequest(const std::string& target, std::uint16_t port) {
  return "GET " + target +
         " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
         kAccept + kUserAgent + "\r\n";
}

std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

std::optional<std::string> ReadFile(const fs::path& path) {
  if (!fs::is_regular_file(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every case gets a folder of its own with an earlier download of the same
// name in it, so each shows whether that file is replaced or kept.
class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(target_, "earlier download"); }

  void ExpectOutcome(bool result, std::optional<std::string> expected_body) {
    EXPECT_EQ(result, expected_body.has_value());
    // A failed download keeps the earlier file as it was.
    EXPECT_EQ(ReadFile(target_), expected_body.value_or("earlier download"));
    // The target alone, never a temporary file left over.
    EXPECT_EQ(temp_.Entries(),
              std::vector<std::string>{testing::PathText(target_.filename())});
  }

  // Connections made so far, learnt by one more successful download: the
  // server takes connections in order, so any connection an earlier call
  // made would be counted before this one.
  size_t ConnectionsBeforeProbe(ScriptedServer& server) {
    server.SetReply({Ok("probe")});
    const fs::path probe = folder_ / "probe" / "probe.txt";
    EXPECT_TRUE(DownloadFile(server.BaseUrl() + "/probe", probe.string()));
    const auto requests = server.Requests();
    EXPECT_FALSE(requests.empty());
    EXPECT_EQ(requests.back(), ExpectedRequest("/probe", server.port()));
    fs::remove_all(probe.parent_path());
    return requests.size() - 1;
  }

  TempFolder temp_;
  const fs::path folder_ = temp_.path();
  const fs::path target_ = folder_ / "log_2024-03-04.txt";
};

struct TargetCase {
  const char* name;
  std::string url_path;  // after "http://127.0.0.1:<port>"
  std::string sent_target;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class RequestTest : public DownloadTest,
                    public ::testing::WithParamInterface<TargetCase> {};

TEST_P(RequestTest, DeviceSeesExactlyTheFixedRequest) {
  ScriptedServer server({Ok("hello")});
  const std::string url = server.BaseUrl() + GetParam().url_path;
  ExpectOutcome(DownloadFile(url, target_.string()), "hello");
  EXPECT_EQ(server.Requests(), std::vector<std::string>{ExpectedRequest(
                                   GetParam().sent_target, server.port())});
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RequestTest,
    ::testing::Values(
        TargetCase{"LogFile", "/fileserver/log/message/log_2024-03-04.txt",
                   "/fileserver/log/message/log_2024-03-04.txt"},
        TargetCase{"Backslashes", "\\fileserver\\log\\log_2024-03-04.txt",
                   "/fileserver/log/log_2024-03-04.txt"},
        TargetCase{"QueryKept", "/log.txt?day=2024-03-04&x=%41",
                   "/log.txt?day=2024-03-04&x=%41"},
        TargetCase{"RawSpaceAndPercent", "/my logs/50%/a%zz b.txt",
                   "/my logs/50%/a%zz b.txt"},
        TargetCase{"DotSegmentsAsWritten", "/a/./b/../log.txt",
                   "/a/./b/../log.txt"},
        TargetCase{"NonAsciiRaw", "/d\xc3\xa9j\xc3\xa0.txt",
                   "/d\xc3\xa9j\xc3\xa0.txt"},
        TargetCase{"NoPath", "", "/"},
        TargetCase{"FragmentDropped", "/log.txt#end", "/log.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, CredentialsInTheUrlAreNeverSent) {
  ScriptedServer server({Ok("hello")});
  const std::string url =
      "http://user:secret@127.0.0.1:" + std::to_string(server.port()) +
      "/log.txt";
  ExpectOutcome(DownloadFile(url, target_.string()), "hello");
  EXPECT_EQ(server.Requests(), std::vector<std::string>{
                                   ExpectedRequest("/log.txt", server.port())});
}

TEST_F(DownloadTest, ProxyEnvironmentIsIgnored) {
  ScriptedServer proxy({Ok("from the proxy")});
  ScriptedServer device({Ok("from the device")});
  const std::string proxy_url = proxy.BaseUrl();
  ScopedEnvironment http("http_proxy", proxy_url);
  ScopedEnvironment http_upper("HTTP_PROXY", proxy_url);
  ScopedEnvironment https("https_proxy", proxy_url);
  ScopedEnvironment all("all_proxy", proxy_url);
  ScopedEnvironment all_upper("ALL_PROXY", proxy_url);
  ScopedEnvironment no_proxy("no_proxy", "");

  ExpectOutcome(DownloadFile(device.BaseUrl() + "/log.txt", target_.string()),
                "from the device");
  EXPECT_EQ(device.Requests(), std::vector<std::string>{
                                   ExpectedRequest("/log.txt", device.port())});
  EXPECT_TRUE(proxy.Requests().empty());
}

struct AnswerCase {
  // A constructor rather than an aggregate: GCC 12 at -O3 takes the
  // nested reply of an aggregate temporary for uninitialized on the path
  // that destroys it when a later member's construction throws.
  AnswerCase(const char* case_name, Reply case_reply,
             std::optional<std::string> case_file)
      : name(case_name),
        reply(std::move(case_reply)),
        file(std::move(case_file)) {}

  const char* name;
  Reply reply;
  std::optional<std::string> file;  // nullopt: the download fails
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AnswerTest : public DownloadTest,
                   public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, FileHoldsTheBodyOfASuccessOnly) {
  ScriptedServer server(GetParam().reply);
  DownloadOptions options;
  options.stall_timeout = std::chrono::seconds(1);
  ExpectOutcome(
      DownloadFile(server.BaseUrl() + "/log.txt", target_.string(), options),
      GetParam().file);
  // Never a second request, whatever the answer said.
  EXPECT_EQ(server.Requests().size(), 1u);
}

std::string AllByteValues() {
  std::string bytes;
  for (int round = 0; round < 300; ++round) {
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    ::testing::Values(
        AnswerCase{"Ok", {Ok("line 1\r\nline 2\n")}, "line 1\r\nline 2\n"},
        AnswerCase{
            "BinaryBodyByteForByte", {Ok(AllByteValues())}, AllByteValues()},
        AnswerCase{"ContinueThenOk",
                   {"HTTP/1.1 100 Continue\r\n\r\n" + Ok("after 100")},
                   "after 100"},
        AnswerCase{"NoContent", {"HTTP/1.1 204 No Content\r\n\r\n"}, ""},
        AnswerCase{"EmptyOk", {Ok("")}, ""},
        AnswerCase{"OtherSuccessStatus",
                   {"HTTP/1.1 203 Non-Authoritative\r\nContent-Length: 2\r\n"
                    "\r\nok"},
                   "ok"},
        AnswerCase{"BodyUntilClose",
                   {"HTTP/1.1 200 OK\r\n\r\nno length given"},
                   "no length given"},
        AnswerCase{"ContentCodingKept",
                   {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n"
                    "Content-Length: 9\r\n\r\nnot unzip"},
                   "not unzip"},
        AnswerCase{"ShortContentLengthThenClose",
                   {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial"},
                   "partial"},
        AnswerCase{"ShortContentLengthThenReset",
                   {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial",
                    Ending::kReset},
                   "partial"},
        AnswerCase{"ChunkedComplete",
                   {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"},
                   "hello world"},
        AnswerCase{"ChunkedTruncatedByClose",
                   {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "5\r\nhello\r\n6\r\n wo"},
                   std::nullopt},
        AnswerCase{"ChunkedTruncatedByReset",
                   {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "5\r\nhello\r\n",
                    Ending::kReset},
                   std::nullopt},
        AnswerCase{"RedirectNotFollowed",
                   {"HTTP/1.1 301 Moved Permanently\r\nLocation: /other.txt\r\n"
                    "Content-Length: 5\r\n\r\nmoved"},
                   std::nullopt},
        AnswerCase{
            "NotModified", {"HTTP/1.1 304 Not Modified\r\n\r\n"}, std::nullopt},
        AnswerCase{"NotFoundWithBody",
                   {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\n"
                    "not found"},
                   std::nullopt},
        AnswerCase{"Unauthorized",
                   {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic "
                    "realm=\"meter\"\r\nContent-Length: 4\r\n\r\ndeny"},
                   std::nullopt},
        AnswerCase{"ServerError",
                   {"HTTP/1.1 500 Oops\r\nContent-Length: 4\r\n\r\noops"},
                   std::nullopt},
        AnswerCase{"NoAnswer", {""}, std::nullopt},
        AnswerCase{"ResetBeforeHeaderEnds",
                   {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", Ending::kReset},
                   std::nullopt},
        AnswerCase{"CloseInsideHeaderLine",
                   {"HTTP/1.1 200 OK\r\nContent-Le"},
                   std::nullopt},
        AnswerCase{"CloseBeforeBlankLine",
                   {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n"},
                   std::nullopt},
        AnswerCase{"CloseAfterContinue",
                   {"HTTP/1.1 100 Continue\r\n\r\n"},
                   std::nullopt},
        AnswerCase{
            "NotHttp", {"hello, this is no status line\r\n\r\n"}, std::nullopt},
        AnswerCase{"StalledBeforeHeader", {"", Ending::kStall}, std::nullopt},
        AnswerCase{"StalledInBody",
                   {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart",
                    Ending::kStall},
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, UnauthorizedFailsEvenWithCredentials) {
  ScriptedServer server(
      {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic "
       "realm=\"meter\"\r\nContent-Length: 4\r\n\r\ndeny"});
  const std::string url =
      "http://user:secret@127.0.0.1:" + std::to_string(server.port()) +
      "/log.txt";
  ExpectOutcome(DownloadFile(url, target_.string()), std::nullopt);
  EXPECT_EQ(server.Requests(), std::vector<std::string>{
                                   ExpectedRequest("/log.txt", server.port())});
}

TEST_F(DownloadTest, RefusedConnectionFails) {
  std::string url;
  {
    ScriptedServer gone({Ok("never")});
    url = gone.BaseUrl() + "/log.txt";
  }
  ExpectOutcome(DownloadFile(url, target_.string()), std::nullopt);
}

TEST_F(DownloadTest, TlsAgainstAPlainServerFails) {
  ScriptedServer server(
      {Ok("plain"), Ending::kClose, std::chrono::milliseconds(0)});
  const std::string url =
      "https://127.0.0.1:" + std::to_string(server.port()) + "/log.txt";
  ExpectOutcome(DownloadFile(url, target_.string()), std::nullopt);
}

// URLs that must fail before any connection is made, though each points at
// the server's port.
TEST_F(DownloadTest, UnusableUrlsFailWithoutConnecting) {
  ScriptedServer server({Ok("never")});
  const std::string port = std::to_string(server.port());
  const std::vector<std::string> urls = {
      "ftp://127.0.0.1:" + port + "/log.txt",
      "gopher://127.0.0.1:" + port + "/log.txt",
      "127.0.0.1:" + port + "/log.txt",
      "http:///127.0.0.1:" + port + "/log.txt",
      "http:/127.0.0.1:" + port + "/log.txt",
      "http://:" + port + "/log.txt",
      "http://user@:" + port + "/log.txt",
      "http://127.0.0.1:" + port + "/a\r\nX-Injected: 1",
      "",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    WriteBytes(target_, "earlier download");
    ExpectOutcome(DownloadFile(url, target_.string()), std::nullopt);
  }
  EXPECT_EQ(ConnectionsBeforeProbe(server), 0u);
}

// A run gives up on a device that lets its downloads run into a time
// limit, so the Downloader tells that ending from every other failure.
TEST_F(DownloadTest, DownloaderTellsATimeLimitFromOtherFailures) {
  struct Case {
    const char* name;
    std::string bytes;
    Ending ending;
    DownloadResult result;
  };
  const Case cases[] = {
      {"success", Ok("day"), Ending::kClose, DownloadResult::kDone},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
       Ending::kClose, DownloadResult::kFailed},
      {"closed at once", "", Ending::kClose, DownloadResult::kFailed},
      {"reset in the body",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
       Ending::kReset, DownloadResult::kFailed},
      {"silent from the start", "", Ending::kStall, DownloadResult::kTimedOut},
      {"silent in the body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nab",
       Ending::kStall, DownloadResult::kTimedOut},
      {"silent in a failed answer's body",
       "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nab", Ending::kStall,
       DownloadResult::kTimedOut},
  };
  DownloadOptions options;
  options.stall_timeout = std::chrono::seconds(1);
  options.total_timeout = std::chrono::seconds(4);
  Downloader downloader(options);
  ScriptedServer server({Ok("day")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.SetReply({c.bytes, c.ending});
    EXPECT_EQ(downloader.DownloadFile(server.BaseUrl() + "/log.txt",
                                      target_.string()),
              c.result);
  }
}

// A failed day's line carries the reason, so each way of failing has its
// own words: the answer's status, the connection, the name, the time limit.
TEST_F(DownloadTest, DownloaderSaysWhyADownloadFailed) {
  std::string refused_url;
  {
    ScriptedServer gone({Ok("never")});
    refused_url = gone.BaseUrl() + "/log.txt";
  }
  ScriptedServer server({Ok("day")});
  ScriptedServer plain(
      {Ok("plain"), Ending::kClose, std::chrono::milliseconds(0)});
  struct Case {
    const char* name;
    std::string url;
    // The reply's parts, made into a Reply in the loop: GCC 12 at -O3 takes
    // the bytes of a Reply within the table for uninitialized.
    std::string bytes;
    Ending ending;
    std::string reason;
    bool reason_is_prefix = false;  // the TLS library's words follow
  };
  const std::string log_url = server.BaseUrl() + "/log.txt";
  const Case cases[] = {
      {"success has none", log_url, Ok("day"), Ending::kClose, ""},
      {"a status with its words", log_url,
       "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", Ending::kClose,
       "HTTP 404 Not Found"},
      {"a status without words", log_url,
       "HTTP/1.1 503\r\nContent-Length: 0\r\n\r\n", Ending::kClose, "HTTP 503"},
      {"a port nobody listens on", refused_url, Ok("day"), Ending::kClose,
       "connection refused"},
      {"a name that does not resolve", "http://device.invalid/log.txt",
       Ok("day"), Ending::kClose, "no such host"},
      {"a device that never answers", log_url, "", Ending::kStall,
       "no answer within 1 s"},
      {"an answer that stops", log_url,
       "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nab", Ending::kStall,
       "the answer stopped coming for 1 s"},
      {"a chunked body cut short", log_url,
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
       Ending::kReset, "the answer was cut short"},
      {"TLS against a plain server",
       "https://127.0.0.1:" + std::to_string(plain.port()) + "/log.txt",
       Ok("day"), Ending::kClose, "TLS failure: ", true},
      {"no scheme", "127.0.0.1:" + std::to_string(server.port()) + "/log.txt",
       Ok("day"), Ending::kClose,
       "not a URL that starts with http:// or https:// and a host"},
  };
  DownloadOptions options;
  options.stall_timeout = std::chrono::seconds(1);
  options.total_timeout = std::chrono::seconds(4);
  Downloader downloader(options);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.SetReply(Reply{c.bytes, c.ending});
    downloader.DownloadFile(c.url, target_.string());
    if (c.reason_is_prefix) {
      EXPECT_TRUE(downloader.LastFailure().starts_with(c.reason))
          << downloader.LastFailure();
      EXPECT_GT(downloader.LastFailure().size(), c.reason.size());
    } else {
      EXPECT_EQ(downloader.LastFailure(), c.reason);
    }
  }
}

// A run downloads one file after another through one Downloader. The
// server keeps every connection open after its answer until the client
// closes it, and takes the next connection only then: a connection kept
// for the next file, or a request sent over it, would stall that file.
TEST_F(DownloadTest, EveryFileOfADownloaderHasAConnectionOfItsOwn) {
  ScriptedServer server({Ok("day"), Ending::kStall});
  DownloadOptions options;
  options.stall_timeout = std::chrono::seconds(2);
  options.total_timeout = std::chrono::seconds(4);
  Downloader downloader(options);
  struct Day {
    const char* name;
    std::string answer;
    std::optional<std::string> file;
  };
  const Day days[] = {
      {"log_2024-03-01.txt", Ok("first"), "first"},
      {"log_2024-03-02.txt", Ok("second"), "second"},
      {"log_2024-03-03.txt",
       "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", std::nullopt},
      {"log_2024-03-04.txt", Ok("fourth"), "fourth"},
  };
  std::vector<std::string> expected_requests;
  for (const Day& day : days) {
    SCOPED_TRACE(day.name);
    server.SetReply({day.answer, Ending::kStall});
    const fs::path file = folder_ / "days" / day.name;
    EXPECT_EQ(downloader.DownloadFile(server.BaseUrl() + "/" + day.name,
                                      file.string()) == DownloadResult::kDone,
              day.file.has_value());
    EXPECT_EQ(ReadFile(file), day.file);
    // What was written is told of a saved file alone.
    const WrittenContent* written = downloader.LastWritten();
    EXPECT_EQ(written != nullptr, day.file.has_value());
    if (written != nullptr) {
      EXPECT_EQ(written->bytes, *day.file);
    }
    expected_requests.push_back(
        ExpectedRequest(std::string("/") + day.name, server.port()));
  }
  EXPECT_EQ(server.Requests(), expected_requests);
}

TEST_F(DownloadTest, MissingFoldersAreCreated) {
  ScriptedServer server({Ok("deep")});
  const fs::path deep = folder_ / "a" / "b" / "log.txt";
  EXPECT_TRUE(DownloadFile(server.BaseUrl() + "/log.txt", deep.string()));
  EXPECT_EQ(ReadFile(deep), "deep");
}

// A run may remove the download folder between two days; the next day's
// download makes it again, as the first one made it.
TEST_F(DownloadTest, FolderRemovedBetweenTwoDownloadsIsMadeAgain) {
  ScriptedServer server({Ok("day")});
  Downloader downloader;
  const fs::path days = folder_ / "days";
  for (const char* name : {"log_2024-03-01.txt", "log_2024-03-02.txt"}) {
    SCOPED_TRACE(name);
    fs::remove_all(days);
    EXPECT_EQ(downloader.DownloadFile(server.BaseUrl() + "/" + name,
                                      (days / name).string()),
              DownloadResult::kDone);
    EXPECT_EQ(ReadFile(days / name), "day");
  }
}

// Bodies around the size up to which a body is held in memory, and one
// far beyond it, which goes into the file as it comes: each arrives whole
// and byte for byte, and the download after a long one is whole too.
TEST_F(DownloadTest, BodiesOfEverySizeArriveWhole) {
  const size_t sizes[] = {1,
                          100'000,
                          kBufferedBodyLimit - 1,
                          kBufferedBodyLimit,
                          kBufferedBodyLimit + 1,
                          2 * kBufferedBodyLimit + 12'345,
                          93'000};
  Downloader downloader;
  ScriptedServer server({Ok("")});
  for (const size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) {
      body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    }
    server.SetReply({Ok(body)});
    EXPECT_EQ(downloader.DownloadFile(server.BaseUrl() + "/log.txt",
                                      target_.string()),
              DownloadResult::kDone);
    EXPECT_TRUE(ReadFile(target_) == body);
    EXPECT_EQ(temp_.Entries(),
              std::vector<std::string>{testing::PathText(target_.filename())});
    // A body written in one write is told of with the saved file's
    // version; one written as it came is not.
    const WrittenContent* written = downloader.LastWritten();
    if (size > kBufferedBodyLimit) {
      EXPECT_EQ(written, nullptr);
      continue;
    }
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(written->bytes == body);
    std::error_code error;
    FileVersion version;
    const FileDescriptor file =
        OpenForReading(target_.string(), error, version);
    ASSERT_TRUE(file.valid());
#ifdef _WIN32
    EXPECT_FALSE(written->version.known);
#else
    EXPECT_TRUE(version.SameAs(written->version));
#endif
  }
}

#ifdef _WIN32
// Windows' form of a file's permissions: its attributes stay.
TEST_F(DownloadTest, ReplacedFileKeepsItsPermissions) {
  ScriptedServer server({Ok("new")});
  ASSERT_TRUE(SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(DownloadFile(server.BaseUrl() + "/log.txt", target_.string()));
  EXPECT_EQ(ReadFile(target_), "new");
  EXPECT_NE(GetFileAttributesW(target_.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// A target that another program holds open is refused before the
// download starts, with the sharing violation's text, and kept.
TEST_F(DownloadTest, TargetHeldOpenByAnotherProgramIsRefusedBeforeConnecting) {
  ScriptedServer server({Ok("never")});
  const Win32Handle other(
      CreateFileW(target_.c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(other.valid());
  const auto before = ReadFile(target_);
  try {
    DownloadFile(server.BaseUrl() + "/log.txt", target_.string());
    ADD_FAILURE() << "no error";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot create file \"" + target_.string() + "\". " +
                  SystemErrorText(SystemError(ERROR_SHARING_VIOLATION)));
  }
  EXPECT_EQ(ReadFile(target_), before);
  EXPECT_EQ(ConnectionsBeforeProbe(server), 0u);
}
#else
TEST_F(DownloadTest, ReplacedFileKeepsItsPermissions) {
  ScriptedServer server({Ok("new")});
  fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(DownloadFile(server.BaseUrl() + "/log.txt", target_.string()));
  EXPECT_EQ(fs::status(target_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}
#endif

#ifndef _WIN32
// The largest file this process may write, lowered for one test; a write
// beyond it fails with EFBIG instead of ending the process.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit limit = old_limit_;
    limit.rlim_cur = bytes;
    valid_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    std::signal(SIGXFSZ, old_handler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  bool valid() const { return valid_; }

 private:
  rlimit old_limit_{};
  void (*old_handler_)(int) = SIG_DFL;
  bool valid_ = false;
};

// A disk that takes no more than 64 KiB of a body, whether the body was
// held in memory until it ended or went into the file as it came: the
// download fails, and the earlier file stays as it was with nothing
// beside it.
TEST_F(DownloadTest, BodyThatCannotBeWrittenFailsAndKeepsTheEarlierFile) {
  for (const size_t size : {size_t{100'000}, kBufferedBodyLimit + 100'000}) {
    SCOPED_TRACE(size);
    ScriptedServer server({Ok(std::string(size, 'x'))});
    bool result = true;
    {
      ScopedFileSizeLimit limit(64 * 1024);
      ASSERT_TRUE(limit.valid());
      result = DownloadFile(server.BaseUrl() + "/log.txt", target_.string());
    }
    ExpectOutcome(result, std::nullopt);
  }
}
#endif

TEST(DownloadFolderTest, PathWithoutFolderPart) {
  for (const std::string path : {"log.txt", ""}) {
    try {
      DownloadFile("http://127.0.0.1:1/log.txt", path);
      ADD_FAILURE() << "no error for \"" << path << "\"";
    } catch (const EInOutError& error) {
      EXPECT_STREQ(error.what(), "Unable to create directory");
    }
  }
}

// A status line as the header callback gets it: in a buffer of libcurl's,
// with no NUL after it and the next bytes free to hold anything.
struct StatusLineCase {
  const char* name;
  std::string_view line;
  // The bytes after the line; a status read from them is wrong.
  std::string_view after = "404 Not Found\r\n";
  long status = 0;
};

void PrintTo(const StatusLineCase& c, std::ostream* os) { *os << c.name; }

class StatusLineTest : public ::testing::TestWithParam<StatusLineCase> {};

TEST_P(StatusLineTest, StatusComesFromTheLineAlone) {
  std::vector<char> buffer(GetParam().line.begin(), GetParam().line.end());
  buffer.insert(buffer.end(), GetParam().after.begin(), GetParam().after.end());
  EXPECT_EQ(
      StatusOfLine(std::string_view(buffer.data(), GetParam().line.size())),
      GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StatusLineTest,
    ::testing::Values(
        StatusLineCase{
            .name = "Ok", .line = "HTTP/1.1 200 OK\r\n", .status = 200},
        StatusLineCase{.name = "Http10",
                       .line = "HTTP/1.0 404 Not Found\r\n",
                       .status = 404},
        StatusLineCase{
            .name = "NoReason", .line = "HTTP/1.1 204\r\n", .status = 204},
        StatusLineCase{
            .name = "LeadingZero", .line = "HTTP/1.1 0200\r\n", .status = 200},
        StatusLineCase{.name = "WhiteSpaceBeforeTheNumber",
                       .line = "HTTP/1.1  \t\v\f\r\n201 Created\r\n",
                       .status = 201},
        StatusLineCase{
            .name = "PlusSign", .line = "HTTP/1.1 +202 x\r\n", .status = 202},
        StatusLineCase{
            .name = "MinusSign", .line = "HTTP/1.1 -200 x\r\n", .status = -200},
        StatusLineCase{
            .name = "TwoSigns", .line = "HTTP/1.1 +-200\r\n", .status = 0},
        StatusLineCase{
            .name = "MinusPlus", .line = "HTTP/1.1 -+200\r\n", .status = 0},
        StatusLineCase{.name = "BlankAfterTheSign",
                       .line = "HTTP/1.1 + 200\r\n",
                       .status = 0},
        StatusLineCase{
            .name = "NoNumber", .line = "HTTP/1.1 OK\r\n", .status = 0},
        StatusLineCase{.name = "NoBlank",
                       .line = "HTTP/1.1\r\n",
                       .after = " 200 OK\r\n",
                       .status = 0},
        StatusLineCase{.name = "TooLarge",
                       .line = "HTTP/1.1 999999999999999999999 x\r\n",
                       .status = std::numeric_limits<long>::max()},
        StatusLineCase{.name = "TooSmall",
                       .line = "HTTP/1.1 -999999999999999999999 x\r\n",
                       .status = std::numeric_limits<long>::min()},
        // Lines whose number, or the white space before it, runs up to
        // their end: the next bytes must not be read on.
        StatusLineCase{.name = "NothingButWhiteSpace",
                       .line = "HTTP/1.1 \r\n",
                       .status = 0},
        StatusLineCase{.name = "EndsInTheNumber",
                       .line = "HTTP/1.1 20",
                       .after = "0 OK\r\n",
                       .status = 20},
        StatusLineCase{.name = "EndsAtTheSign",
                       .line = "HTTP/1.1 -",
                       .after = "200 OK\r\n",
                       .status = 0},
        StatusLineCase{
            .name = "EndsAtTheBlank", .line = "HTTP/1.1 ", .status = 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct CreateCase {
  const char* name;
  void (*prepare)(const fs::path& folder, const fs::path& target);
  std::error_code error;
  bool not_a_folder = false;  // the path goes through a file
};

void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

class CreateErrorTest : public DownloadTest,
                        public ::testing::WithParamInterface<CreateCase> {};

// The file is refused before any connection, with the system's reason, and
// whatever stood there stays.
TEST_P(CreateErrorTest, RefusedBeforeConnecting) {
  fs::remove(target_);
  GetParam().prepare(folder_, target_);
  ScriptedServer server({Ok("never")});
  const fs::path path =
      GetParam().not_a_folder ? folder_ / "file" / "x.txt" : target_;
  const auto before = ReadFile(target_);
  try {
    DownloadFile(server.BaseUrl() + "/log.txt", path.string());
    ADD_FAILURE() << "no error";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot create file \"" +
                                             path.string() + "\". " +
                                             SystemErrorText(GetParam().error));
  }
  EXPECT_EQ(ReadFile(target_), before);
  EXPECT_EQ(ConnectionsBeforeProbe(server), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CreateErrorTest,
    ::testing::Values(
        CreateCase{.name = "TargetIsAFolder",
                   .prepare =
                       [](const fs::path&, const fs::path& target) {
                         fs::create_directory(target);
                       },
                   .error = testing::kErrorIsAFolder},
        CreateCase{.name = "TargetIsReadOnly",
                   .prepare =
                       [](const fs::path&, const fs::path& target) {
                         WriteBytes(target, "kept");
                         fs::permissions(target, fs::perms::owner_read);
                       },
                   .error = testing::kErrorAccessDenied},
        CreateCase{.name = "FolderCannotBeMade",
                   .prepare =
                       [](const fs::path& folder, const fs::path&) {
                         WriteBytes(folder / "file", "in the way");
                       },
                   .error = testing::kErrorNotAFolder,
                   .not_a_folder = true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvalin
