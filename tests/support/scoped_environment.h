// Sets or removes an environment variable for one test and puts back what
// was there before.
#ifndef TORVALIN_TESTS_SUPPORT_SCOPED_ENVIRONMENT_H_
#define TORVALIN_TESTS_SUPPORT_SCOPED_ENVIRONMENT_H_

#include <stdlib.h>

#include <optional>
#include <string>

namespace torvalin::testing {

class ScopedEnvironment {
 public:
  // A null |value| removes the variable for the scope.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    Set(name, value);
  }
  ScopedEnvironment(const char* name, const std::string& value)
      : ScopedEnvironment(name, value.c_str()) {}
  ~ScopedEnvironment() { Set(name_.c_str(), old_ ? old_->c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // A null |value| removes the variable.
  static void Set(const char* name, const char* value) {
#ifdef _WIN32
    // The empty value removes a variable on Windows; the process's
    // environment block changes too, so child processes see it.
    _putenv_s(name, value ? value : "");
#else
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
#endif
  }

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_SUPPORT_SCOPED_ENVIRONMENT_H_
