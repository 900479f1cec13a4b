#include "collection/http_download.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/errors.h"
#include "platform/file_system.h"

namespace torvalin {

namespace {

// The header fields the device expects besides "Host", in this order.
constexpr const char* kAcceptField =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr const char* kUserAgentField =
    "User-Agent: Mozilla/3.0 (compatible; Indy Library)";

// A day's log file (about 100 KB) comes in one or two reads instead of
// the six or more that curl's default of 16 KiB takes.
constexpr long kReceiveBufferSize = 128 * 1024;

// A buffer grown beyond this for a long body is given back afterwards, so
// that one large file does not hold that memory for the rest of a run.
constexpr size_t kKeptBufferCapacity = 256 * 1024;

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

// libcurl's global set-up, done once before the first download and never
// undone (the process may download again at any time).
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (EqualsIgnoringCase(text.substr(i, word.size()), word)) return true;
  }
  return false;
}

// What the device is asked for, taken apart from the URL text.
struct Request {
  std::string connect_url;  // scheme://host[:port]/, never user or password
  std::string target;       // path and query exactly as written
  std::string host;         // the name or address alone
  bool ipv6_literal = false;
};

// A name under "invalid", which never resolves (RFC 6761): it is not asked
// of the resolver, which would pass the question on to the network.
bool IsInvalidName(std::string_view host) {
  if (host.ends_with('.')) host.remove_suffix(1);
  constexpr std::string_view kInvalid = "invalid";
  if (host.size() < kInvalid.size() ||
      !EqualsIgnoringCase(host.substr(host.size() - kInvalid.size()),
                          kInvalid)) {
    return false;
  }
  return host.size() == kInvalid.size() ||
         host[host.size() - kInvalid.size() - 1] == '.';
}

std::optional<std::string> Part(const UrlHandle& url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url.get(), part, &text, 0) != CURLUE_OK) {
    return std::nullopt;
  }
  CurlString owned(text);
  return std::string(owned.get());
}

// Only http and https with a host name or address; anything else fails the
// download before a connection is made.
std::optional<Request> ParseRequest(std::string url_text) {
  std::replace(url_text.begin(), url_text.end(), '\\', '/');

  // curl takes "http:///x" and "http:/x" as naming the host "x"; for the
  // device they name no host at all.
  const size_t scheme_end = url_text.find(':');
  if (scheme_end == std::string::npos ||
      url_text.compare(scheme_end, 3, "://") != 0 ||
      scheme_end + 3 >= url_text.size() || url_text[scheme_end + 3] == '/') {
    return std::nullopt;
  }

  UrlHandle url(curl_url());
  if (!url) return std::nullopt;
  // Spaces and other raw bytes stay as written: the device gets the path
  // without any percent-encoding.
  if (curl_url_set(url.get(), CURLUPART_URL, url_text.c_str(),
                   CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS) != CURLUE_OK) {
    return std::nullopt;
  }

  const auto scheme = Part(url, CURLUPART_SCHEME);
  const auto host = Part(url, CURLUPART_HOST);
  const auto path = Part(url, CURLUPART_PATH);
  if (!scheme || !host || host->empty() || !path) return std::nullopt;
  if (*scheme != "http" && *scheme != "https") return std::nullopt;

  Request request;
  request.host = *host;
  request.ipv6_literal = host->front() == '[';
  std::string authority = *host;
  if (request.ipv6_literal) {
    if (const auto zone = Part(url, CURLUPART_ZONEID)) {
      authority.insert(authority.size() - 1, "%25" + *zone);
    }
  }
  // A port only when the URL names one: curl then leaves it out of "Host"
  // exactly when it is the scheme's default.
  if (const auto port = Part(url, CURLUPART_PORT)) authority += ":" + *port;
  request.connect_url = *scheme + "://" + authority + "/";

  request.target = *path;
  if (const auto query = Part(url, CURLUPART_QUERY)) {
    request.target += "?" + *query;
  }
  return request;
}

// What the answer has told so far; the header callback keeps it current.
struct Exchange {
  int fd = -1;
  // The successful body so far, while it fits under kBufferedBodyLimit;
  // once it does not, it has gone into |fd| and the rest follows it there.
  std::string* body = nullptr;
  bool streaming = false;
  long status = 0;
  std::string reason;            // the status line's words after the code
  bool header_complete = false;  // the final (non-1xx) header has ended
  bool chunked = false;
  bool write_failed = false;
  std::error_code write_error;  // the system's cause, when the file was
};

// "Not Found" of "HTTP/1.1 404 Not Found\r\n": what follows the code,
// without the line end; empty when there is nothing.
std::string ReasonOfLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  const size_t code = line.find(' ');
  if (code == std::string_view::npos) return {};
  const size_t reason = line.find(' ', code + 1);
  if (reason == std::string_view::npos) return {};
  // Only printable bytes: the words end up on the user's terminal.
  std::string text;
  for (const char c : line.substr(reason + 1)) {
    const auto byte = static_cast<unsigned char>(c);
    text += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  return text;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new status line: an interim answer (100) is over, or the first
    // one begins.
    exchange.status = StatusOfLine(line);
    exchange.reason = ReasonOfLine(line);
    exchange.header_complete = false;
    exchange.chunked = false;
  } else if (line == "\r\n" || line == "\n") {
    if (exchange.status >= 200) exchange.header_complete = true;
  } else {
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos &&
        EqualsIgnoringCase(line.substr(0, colon), "Transfer-Encoding") &&
        ContainsIgnoringCase(line.substr(colon + 1), "chunked")) {
      exchange.chunked = true;
    }
  }
  return size * count;
}

bool IsSuccess(long status) { return status >= 200 && status <= 299; }

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const size_t length = size * count;
  // The body of a failed answer is read and thrown away.
  if (!IsSuccess(exchange.status)) return length;
  std::string& body = *exchange.body;
  if (!exchange.streaming) {
    if (length <= kBufferedBodyLimit - body.size()) {
      // No exception may cross libcurl; memory that runs out fails the
      // download as a failed write does.
      try {
        body.append(data, length);
      } catch (const std::bad_alloc&) {
        exchange.write_failed = true;
        return 0;
      }
      return length;
    }
    exchange.streaming = true;
    if (!WriteBytesTellingWhy(exchange.fd, body, exchange.write_error)) {
      exchange.write_failed = true;
      return 0;  // makes curl end the transfer with CURLE_WRITE_ERROR
    }
  }
  if (!WriteBytesTellingWhy(exchange.fd, std::string_view(data, length),
                            exchange.write_error)) {
    exchange.write_failed = true;
    return 0;
  }
  return length;
}

}  // namespace

long StatusOfLine(std::string_view line) {
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return 0;
  std::string_view rest = line.substr(blank + 1);
  // What atol skips first: the C locale's white space, line ends included.
  const size_t digits_or_sign = rest.find_first_not_of(" \t\n\v\f\r");
  if (digits_or_sign == std::string_view::npos) return 0;
  rest.remove_prefix(digits_or_sign);
  // from_chars takes a "-" but no "+"; after a "+" a digit must follow.
  if (rest.front() == '+') {
    rest.remove_prefix(1);
    if (rest.empty() || rest.front() < '0' || rest.front() > '9') return 0;
  }
  long status = 0;
  const std::errc error =
      std::from_chars(rest.data(), rest.data() + rest.size(), status).ec;
  if (error == std::errc::result_out_of_range) {
    return rest.front() == '-' ? std::numeric_limits<long>::min()
                               : std::numeric_limits<long>::max();
  }
  return error == std::errc() ? status : 0;
}

// What the downloads of a Downloader share.
struct Downloader::Session {
  EasyHandle easy;
  HeaderList headers;
  std::string body;      // Exchange::body of every download
  TemporaryNames names;  // of the files that receive the bodies
  // |body| and its file's version once it went into it in one write.
  WrittenContent written;
  bool body_written = false;
  // Why the file of the last download could not be written.
  std::error_code write_error;

  bool Ready() {
    if (easy) return true;
    if (!CurlReady()) return false;
    HeaderList fields(curl_slist_append(nullptr, kAcceptField));
    if (!fields ||
        curl_slist_append(fields.get(), kUserAgentField) == nullptr) {
      return false;
    }
    headers = std::move(fields);
    easy.reset(curl_easy_init());
    return easy != nullptr;
  }
};

namespace {

// The exchange that the callbacks fill for one download into |fd|, with
// the session's body buffer emptied (and given back when a long body has
// grown it).
Exchange StartExchange(Downloader::Session& session, int fd) {
  Exchange exchange;
  exchange.fd = fd;
  session.body_written = false;
  session.body.clear();
  if (session.body.capacity() > kKeptBufferCapacity) {
    std::string().swap(session.body);
  }
  exchange.body = &session.body;
  return exchange;
}

// Every option of the handle for one exchange of |request| whose answer
// goes to |exchange|. The handle serves file after file, but every option
// is set again for each, so that nothing of one exchange carries over into
// the next. False when curl refuses one.
bool SetOptions(const Downloader::Session& session, const Request& request,
                const DownloadOptions& options, Exchange& exchange) {
  const long connect_ms = static_cast<long>(options.connect_timeout.count());
  // 0 would switch the limit off.
  const long total_ms =
      std::max<long>(1, static_cast<long>(options.total_timeout.count()));
  // curl counts the stall time in whole seconds; never let it reach 0,
  // which would switch the check off.
  const long stall_seconds = std::max<long>(
      1, static_cast<long>((options.stall_timeout.count() + 999) / 1000));

  CURL* h = session.easy.get();
  const bool ok =
      curl_easy_setopt(h, CURLOPT_URL, request.connect_url.c_str()) ==
          CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_REQUEST_TARGET, request.target.c_str()) ==
          CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") ==
          CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
      // The device is reached directly, whatever proxy the environment
      // names.
      curl_easy_setopt(h, CURLOPT_PROXY, "") == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_NOPROXY, "*") == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_IPRESOLVE,
                       request.ipv6_literal ? CURL_IPRESOLVE_WHATEVER
                                            : CURL_IPRESOLVE_V4) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1) ==
          CURLE_OK &&
      // One connection per file, closed when the file is done.
      curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L) == CURLE_OK &&
      // Nor does the name's address or a TLS session outlive the file, as
      // with a client of its own for each.
      curl_easy_setopt(h, CURLOPT_DNS_CACHE_TIMEOUT, 0L) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_SSL_SESSIONID_CACHE, 0L) == CURLE_OK &&
      // curl keeps its own "Host" first and replaces its "Accept" by ours.
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, session.headers.get()) ==
          CURLE_OK &&
      // The file holds the body as sent, content coding and all.
      curl_easy_setopt(h, CURLOPT_HTTP_CONTENT_DECODING, 0L) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReceiveBufferSize) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connect_ms) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stall_seconds) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, total_ms) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK &&
      curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange) == CURLE_OK;
  return ok;
}

// "10 s", "1.5 s": a time limit as the user reads it.
std::string SecondsText(std::chrono::milliseconds limit) {
  const long long ms = limit.count();
  std::string text = std::to_string(ms / 1000);
  if (const long long rest = ms % 1000; rest != 0) {
    std::string fraction = std::to_string(1000 + rest).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " s";
}

// Why an exchange that ended by a time limit failed: which limit, told by
// how far the exchange had come and how long it took.
std::string TimeoutReason(CURL* easy, const Exchange& exchange,
                          const DownloadOptions& options) {
  curl_off_t connected = 0;
  curl_off_t elapsed = 0;
  curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
  curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &elapsed);
  if (connected == 0) {
    // The device did not take the connection: switched off, or away.
    return "no answer within " + SecondsText(options.connect_timeout);
  }
  const bool total =
      std::chrono::microseconds(elapsed) >= options.total_timeout;
  if (exchange.status == 0) {
    // Connected, but not a byte of an answer came.
    return "no answer within " +
           SecondsText(total ? options.total_timeout : options.stall_timeout);
  }
  return total ? "the answer did not end within " +
                     SecondsText(options.total_timeout)
               : "the answer stopped coming for " +
                     SecondsText(options.stall_timeout);
}

// Why the exchange that curl ended with |result| failed, when it did not
// end by a time limit or a failed write.
std::string FailureReason(CURL* easy, const Exchange& exchange,
                          CURLcode result) {
  switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "no such host";
    case CURLE_COULDNT_CONNECT: {
      long os_error = 0;
      curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_error);
      // ECONNREFUSED, or Winsock's WSAECONNREFUSED.
      if (os_error == ECONNREFUSED || os_error == 10061) {
        return "connection refused";
      }
      return std::string("cannot connect: ") + curl_easy_strerror(result);
    }
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
      return std::string("TLS failure: ") + curl_easy_strerror(result);
    default:
      break;
  }
  if (exchange.status != 0 && !IsSuccess(exchange.status)) {
    std::string text = "HTTP " + std::to_string(exchange.status);
    if (!exchange.reason.empty()) text += " " + exchange.reason;
    return text;
  }
  if (result == CURLE_OK || exchange.status != 0) {
    return "the answer was cut short";
  }
  return curl_easy_strerror(result);
}

// How the exchange that curl ended with |result| went: kDone on a 2xx
// answer whose header arrived whole and whose body was not cut short in a
// way that the device would notice (a short "Content-Length" counts as
// complete; a chunked body that ends early does not).
DownloadResult ExchangeResult(const Exchange& exchange, CURLcode result) {
  if (exchange.write_failed) {
    // Memory that ran out fails the download alone; a file that could not
    // be written fails the machine.
    return exchange.write_error ? DownloadResult::kWriteFailed
                                : DownloadResult::kFailed;
  }
  // curl's one code for the connect limit, the stall limit and the total
  // limit alike, whatever had arrived by then.
  if (result == CURLE_OPERATION_TIMEDOUT) return DownloadResult::kTimedOut;
  if (!IsSuccess(exchange.status) || !exchange.header_complete) {
    return DownloadResult::kFailed;
  }
  // The device closed or reset the connection during the body: what came
  // is the file, unless the chunked coding shows that the body is
  // incomplete.
  const bool whole =
      result == CURLE_OK ||
      ((result == CURLE_PARTIAL_FILE || result == CURLE_RECV_ERROR) &&
       !exchange.chunked);
  return whole ? DownloadResult::kDone : DownloadResult::kFailed;
}

// The whole body kept in memory goes into |fd| in one write, and is kept
// with the version the file has then.
DownloadResult WriteKeptBody(Downloader::Session& session, int fd) {
  if (!WriteBytesTellingWhy(fd, session.body, session.write_error)) {
    return DownloadResult::kWriteFailed;
  }
  session.written.version = VersionOf(fd);
  session.written.bytes = session.body;
  session.body_written = true;
  return DownloadResult::kDone;
}

// One GET of |url_text| whose successful body goes to |fd|: done as
// ExchangeResult tells; |why| says why it failed (but for a failed write).
DownloadResult Fetch(Downloader::Session& session, const std::string& url_text,
                     int fd, const DownloadOptions& options, std::string& why) {
  if (!session.Ready()) {
    why = "the download could not be set up";
    return DownloadResult::kFailed;
  }
  const auto request = ParseRequest(url_text);
  if (!request) {
    why = "not a URL that starts with http:// or https:// and a host";
    return DownloadResult::kFailed;
  }
  if (IsInvalidName(request->host)) {
    why = "no such host";
    return DownloadResult::kFailed;
  }

  Exchange exchange = StartExchange(session, fd);
  if (!SetOptions(session, *request, options, exchange)) {
    // libcurl (7.88) refuses a new receive buffer size on a handle whose
    // last transfer failed to resolve its host, and curl_easy_reset does
    // not mend that: the next file gets a handle of its own.
    session.easy.reset(curl_easy_init());
    if (!session.easy || !SetOptions(session, *request, options, exchange)) {
      why = "the download could not be set up";
      return DownloadResult::kFailed;
    }
  }
  const CURLcode result = curl_easy_perform(session.easy.get());
  if (exchange.write_failed) session.write_error = exchange.write_error;
  const DownloadResult exchanged = ExchangeResult(exchange, result);
  if (exchanged == DownloadResult::kTimedOut) {
    why = TimeoutReason(session.easy.get(), exchange, options);
  } else if (exchanged == DownloadResult::kFailed) {
    why = exchange.write_failed
              ? "out of memory"
              : FailureReason(session.easy.get(), exchange, result);
  }
  if (exchanged != DownloadResult::kDone || exchange.streaming) {
    return exchanged;
  }
  return WriteKeptBody(session, fd);
}

}  // namespace

Downloader::Downloader(const DownloadOptions& options)
    : options_(options), session_(std::make_unique<Session>()) {}

Downloader::~Downloader() = default;

const WrittenContent* Downloader::LastWritten() const {
  return session_->body_written ? &session_->written : nullptr;
}

const std::string& Downloader::LastWriteFailure() const {
  return write_failure_;
}

const std::string& Downloader::LastFailure() const { return failure_; }

DownloadResult Downloader::DownloadFile(const std::string& url,
                                        const std::string& local_path) {
  session_->body_written = false;
  session_->write_error.clear();
  write_failure_.clear();
  failure_.clear();
  const std::string folder = ExtractFileDir(local_path);
  if (folder.empty())
    throw EInOutError(
        "Unable to create directory",
        std::make_error_code(std::errc::no_such_file_or_directory), local_path);

  // The body goes into a new file beside the target, which replaces it
  // only once the body has arrived whole: a failed download leaves an
  // earlier file of that name as it was.
  std::optional<ReplacementFile> replacement;
  try {
    replacement.emplace(local_path, session_->names);
  } catch (const EFCreateError&) {
    // The folder is looked at only when the file cannot be created, not
    // once for every file of a run. Where it cannot be made, the file
    // that cannot be created in it is what the caller is told of.
    if (DirectoryExists(folder)) throw;
    ForceDirectories(folder);
    replacement.emplace(local_path, session_->names);
  }
  try {
    const DownloadResult result =
        Fetch(*session_, url, replacement->fd(), options_, failure_);
    if (result == DownloadResult::kWriteFailed) {
      write_failure_ =
          CannotWriteFileMessage(local_path, session_->write_error);
      failure_ = write_failure_;
    }
    if (result != DownloadResult::kDone) return result;
    // Not flushed one by one: the run flushes the files of all its days
    // at once (SyncFileSystem) before its table names them.
    replacement->Commit(Durability::kWithFileSystem);
    return DownloadResult::kDone;
  } catch (const EWriteError& failure) {
    // The file could not be flushed or closed: as a failed write.
    session_->body_written = false;
    write_failure_ = CannotWriteFileMessage(local_path, failure.error_code());
    failure_ = write_failure_;
    return DownloadResult::kWriteFailed;
  } catch (const EFCreateError& failure) {
    // The move into place failed; its message names the file and why.
    session_->body_written = false;
    write_failure_ = failure.what();
    failure_ = write_failure_;
    return DownloadResult::kWriteFailed;
  } catch (const std::exception& failure) {
    // Any other failure of the exchange is a failed download, nothing more.
    session_->body_written = false;
    failure_ = failure.what();
    return DownloadResult::kFailed;
  } catch (...) {
    session_->body_written = false;
    failure_ = "the download failed";
    return DownloadResult::kFailed;
  }
}

bool DownloadFile(const std::string& url, const std::string& local_path,
                  const DownloadOptions& options) {
  return Downloader(options).DownloadFile(url, local_path) ==
         DownloadResult::kDone;
}

}  // namespace torvalin
