// The download on any answer bytes from a device on the loopback: it
// either fails and leaves the download folder as it was (no file, or the
// earlier download of that day untouched, and no temporary file), or
// succeeds with a file whose bytes come from the answer; a plain
// well-formed answer succeeds with exactly its body when its status is
// 2xx, and fails otherwise. Never more than one request, never a hang
// (libFuzzer's -timeout catches one).
//
// Input: the answer's bytes. The server ends with a TCP reset instead of
// an orderly close when the input's length leaves 7 when divided by 8; an
// earlier download of the day is in the folder when the length is even.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collection/http_download.h"
#include "fuzz_support.h"
#include "loopback/loopback_server.h"

namespace torvalin::fuzz {
namespace {

namespace fs = std::filesystem;

// The device: reads the request head, then answers with the bytes set for
// the current input.
class AnsweringDevice {
 public:
  AnsweringDevice()
      : server_(
            [this](loopback::Connection& connection) { Serve(connection); }) {}

  void SetAnswer(std::string_view bytes, bool reset) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = bytes;
    reset_ = reset;
    connections_ = 0;
  }

  int connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
  }

  std::string BaseUrl() const { return server_.BaseUrl(); }

 private:
  void Serve(loopback::Connection& connection) {
    connection.ReadRequestHead(std::chrono::seconds(5));
    std::string answer;
    bool reset;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++connections_;
      answer = answer_;
      reset = reset_;
    }
    connection.Send(answer);
    if (reset) connection.Reset();
  }

  mutable std::mutex mutex_;
  std::string answer_;
  bool reset_ = false;
  int connections_ = 0;
  loopback::LoopbackServer server_;  // last: stops before the rest goes
};

bool IsTokenChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsPrintable(char c) { return (c >= 0x20 && c < 0x7F) || c == '\t'; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Takes one CR LF-ended line off |rest|; nullopt when there is none.
std::optional<std::string_view> TakeLine(std::string_view& rest) {
  const size_t end = rest.find("\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end + 2);
  if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  return line;
}

// The status of a line "HTTP/1.1 ddd[ reason]" (also "HTTP/1.0" where
// |allow_http10|), or -1 for any other line.
int StatusOf(std::string_view line, bool allow_http10) {
  if (!line.starts_with("HTTP/1.1 ") &&
      !(allow_http10 && line.starts_with("HTTP/1.0 "))) {
    return -1;
  }
  line.remove_prefix(9);
  if (line.size() < 3) return -1;
  int status = 0;
  for (int i = 0; i < 3; ++i) {
    if (line[i] < '0' || line[i] > '9') return -1;
    status = status * 10 + (line[i] - '0');
  }
  line.remove_prefix(3);
  if (!line.empty()) {
    if (line[0] != ' ') return -1;
    for (char c : line) {
      if (!IsPrintable(c) || c == '\t') return -1;
    }
  }
  return status;
}

// Reads header fields up to the blank line. False unless each is a plain
// "name: value"; |content_length| gets the one length field (a second one
// or any "Transfer-Encoding" makes the answer one the reference leaves to
// the client).
bool TakeFields(std::string_view& rest,
                std::optional<unsigned long long>* content_length) {
  for (;;) {
    const std::optional<std::string_view> line = TakeLine(rest);
    if (!line) return false;
    if (line->empty()) return true;
    const size_t colon = line->find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    const std::string_view name = line->substr(0, colon);
    std::string_view value = line->substr(colon + 1);
    for (char c : name) {
      if (!IsTokenChar(c)) return false;
    }
    for (char c : value) {
      if (!IsPrintable(c)) return false;
    }
    if (EqualsIgnoringCase(name, "Transfer-Encoding")) return false;
    if (EqualsIgnoringCase(name, "Content-Length")) {
      if (content_length == nullptr || content_length->has_value()) {
        return false;
      }
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
      if (value.empty() || value.size() > 15) return false;
      unsigned long long length = 0;
      for (char c : value) {
        if (c < '0' || c > '9') return false;
        length = length * 10 + static_cast<unsigned>(c - '0');
      }
      *content_length = length;
    }
  }
}

// What a plain well-formed answer must give: any "100" interim answers,
// then a final status line, plain fields, and the body (cut to its
// "Content-Length" where one is given). A 2xx status is a success whose
// file holds the body (none for 204); any other final status fails.
struct Expectation {
  bool success = false;
  std::string body;
};

std::optional<Expectation> Expect(std::string_view answer) {
  std::string_view rest = answer;
  for (;;) {
    std::string_view peek = rest;
    const std::optional<std::string_view> line = TakeLine(peek);
    if (!line || StatusOf(*line, false) != 100) break;
    rest = peek;
    if (!TakeFields(rest, nullptr)) return std::nullopt;
  }
  const std::optional<std::string_view> status_line = TakeLine(rest);
  if (!status_line) return std::nullopt;
  const int status = StatusOf(*status_line, true);
  // Other interim answers, and 205 with its rules of its own, are left to
  // the client.
  if (status < 200 || status == 205) return std::nullopt;
  std::optional<unsigned long long> content_length;
  if (!TakeFields(rest, &content_length)) return std::nullopt;
  Expectation expectation;
  expectation.success = status <= 299;
  if (!expectation.success || status == 204) return expectation;
  if (content_length && *content_length < rest.size()) {
    rest = rest.substr(0, static_cast<size_t>(*content_length));
  }
  expectation.body = rest;
  return expectation;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace
}  // namespace torvalin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace torvalin;
  using namespace torvalin::fuzz;
  static AnsweringDevice device;
  const std::string_view input = AsText(data, size);
  const bool reset = size % 8 == 7;
  device.SetAnswer(input, reset);

  const std::string folder = ScratchFolder() + "logs/";
  fs::create_directories(folder);
  const std::string target = folder + "log_2024-03-04.txt";
  constexpr std::string_view kEarlier = "earlier download";
  const bool earlier = size % 2 == 0;
  if (earlier) WriteBytes(target, kEarlier);

  DownloadOptions options;
  options.connect_timeout = std::chrono::seconds(2);
  options.stall_timeout = std::chrono::seconds(2);
  const bool fetched = DownloadFile(
      device.BaseUrl() + "/fileserver/log/message/log_2024-03-04.txt", target,
      options);

  Require(device.connections() == 1, "not exactly one connection", input);
  const std::vector<std::string> names = FolderNames(folder);
  if (!fetched) {
    if (earlier) {
      Require(names == std::vector<std::string>{"log_2024-03-04.txt"} &&
                  ReadBytes(target) == kEarlier,
              "a failed download changed the earlier download", input);
    } else {
      Require(names.empty(), "a failed download left a file behind", input);
    }
  } else {
    Require(names == std::vector<std::string>{"log_2024-03-04.txt"},
            "a download left another file than its own", input);
    const std::string file = ReadBytes(target);
    Require(file.size() <= input.size(), "the file is larger than the answer",
            input);
  }

  if (const std::optional<Expectation> expected = Expect(input)) {
    if (!expected->success) {
      Require(!fetched, "an answer with a failing status was taken", input);
    } else if (!reset) {
      Require(fetched, "a plain 2xx answer failed the download", input);
      Require(ReadBytes(target) == expected->body,
              "the file is not the answer's body", input);
    } else if (fetched) {
      Require(std::string_view(expected->body).starts_with(ReadBytes(target)),
              "after a reset the file is not the start of the body", input);
    }
  }
  fs::remove(target);
  return 0;
}
