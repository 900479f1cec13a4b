// The failures the program raises. Each carries exactly the text the user
// sees; the classes only tell callers and tests what kind of failure it was.
#ifndef TORVALIN_PLATFORM_ERRORS_H_
#define TORVALIN_PLATFORM_ERRORS_H_

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace torvalin {

// Base of every failure the program reports to its user.
class Exception : public std::runtime_error {
 public:
  // |file|: the file the failure is about, given where |message| (the
  // window's text) does not name it ("The specified file was not found");
  // the command line puts it in front (FailureTextNamingFile).
  explicit Exception(const std::string& message, std::string file = {})
      : std::runtime_error(message), file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// A text that is not a valid number ("'%s' is not a valid integer value").
class EConvertError : public Exception {
  using Exception::Exception;
};

// Opening or reading a file, or creating a download's folder, failed.
class EInOutError : public Exception {
 public:
  EInOutError(const std::string& message, std::error_code error_code,
              std::string file = {})
      : Exception(message, std::move(file)), error_code_(error_code) {}
  std::error_code error_code() const { return error_code_; }

 private:
  std::error_code error_code_;
};

// A file could not be created ("Cannot create file "%s". %s").
class EFCreateError : public Exception {
  using Exception::Exception;
};

// Writing the bytes of a file failed ("Stream write error"), with the
// system's cause where it is known.
class EWriteError : public Exception {
 public:
  explicit EWriteError(const std::string& message,
                       std::error_code error_code = {})
      : Exception(message), error_code_(error_code) {}
  std::error_code error_code() const { return error_code_; }

 private:
  std::error_code error_code_;
};

// A path was refused before any file was touched (too long, bad format,
// bad characters, missing folder).
class EPathError : public Exception {
  using Exception::Exception;
};

// The date of a day could not be computed (before 1 January of the year 1).
class EDateError : public Exception {
  using Exception::Exception;
};

// The settings file could not be written ("Unable to write to %s").
class EIniFileException : public Exception {
  using Exception::Exception;
};

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_ERRORS_H_
