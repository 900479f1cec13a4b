// The download of one log file from the device: one HTTP/1.1 GET over a
// connection of its own, the body of a successful answer going into a
// local file.
#ifndef TORVALIN_COLLECTION_HTTP_DOWNLOAD_H_
#define TORVALIN_COLLECTION_HTTP_DOWNLOAD_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace torvalin {

struct DownloadOptions {
  // Longest wait for the connection to be established.
  std::chrono::milliseconds connect_timeout{10'000};
  // The exchange fails when less than one byte a second arrives for this
  // long (a stalled device).
  std::chrono::milliseconds stall_timeout{30'000};
  // The exchange fails when it has not ended after this long, however
  // steadily the bytes come: a device, or a wrong URL, that never stops
  // sending would otherwise hold the run for ever.
  std::chrono::milliseconds total_timeout{300'000};
};

// A successful body up to this size is kept in memory and goes into its
// file in one write once it is whole; a longer one is written as it comes.
// The device's logs are tens of kilobytes.
inline constexpr size_t kBufferedBodyLimit = 4 * 1024 * 1024;

// How one download ended.
enum class DownloadResult {
  kDone,      // the file holds the body of a successful (2xx) answer
  kFailed,    // failed, and left nothing behind
  kTimedOut,  // the same, ended by a time limit: connecting, a stall, or
              // the whole exchange
  // The same, but because the local file could not be written (a full
  // disk, a failing one), not because of the device: LastWriteFailure
  // tells why.
  kWriteFailed,
};

// Downloads one file after another, as a collection run does: libcurl's
// handle, with its header list and its receive buffer, the buffer that
// holds a body until it goes into its file, and the generator of the
// temporary files' names are made once for all of them. The device sees each
// download as if it were the only one: a connection of its own, opened for it
// and closed after it, the same request and the same time limits.
class Downloader {
 public:
  explicit Downloader(const DownloadOptions& options = {});
  ~Downloader();

  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  // As the function DownloadFile below, telling also whether a failed
  // download was ended by a time limit.
  DownloadResult DownloadFile(const std::string& url,
                              const std::string& local_path);

  // The body the last DownloadFile put into its file in one write, with
  // the version the file had then; null when it failed or the body went
  // into the file as it came. Valid until the next DownloadFile.
  const WrittenContent* LastWritten() const;

  // After a kWriteFailed, "Cannot write file "<full path>". <the system's
  // cause>" (or the message of the move into place that failed); empty
  // after any other result.
  const std::string& LastWriteFailure() const;

  // Why the last DownloadFile did not end in kDone, as the user reads it:
  // "HTTP 404 Not Found", "connection refused", "no such host", "no answer
  // within 10 s", "TLS failure: ...", or LastWriteFailure; empty after
  // kDone.
  const std::string& LastFailure() const;

  struct Session;  // what the downloads share, kept out of this header

 private:
  DownloadOptions options_;
  std::unique_ptr<Session> session_;
  std::string write_failure_;
  std::string failure_;
};

// Fetches |url| into |local_path|. True: the file holds the body of a
// successful (2xx) answer. False: the download failed and left nothing
// behind; an earlier file of that name is kept as it was, since the new
// body only replaces it once it has arrived whole.
// Throws EInOutError "Unable to create directory" when the path has no
// folder part, and EFCreateError when the local file cannot be created.
bool DownloadFile(const std::string& url, const std::string& local_path,
                  const DownloadOptions& options = {});

// The status code of a status line "HTTP/1.1 200 OK" as the header
// callback gets it, read from |line|'s own bytes alone (libcurl promises
// no NUL after them): the number after the first blank, taken as atol
// takes it (white space, then a sign, then digits up to any other
// character; out of range, the nearest long). 0 when there is no number.
long StatusOfLine(std::string_view line);

}  // namespace torvalin

#endif  // TORVALIN_COLLECTION_HTTP_DOWNLOAD_H_
