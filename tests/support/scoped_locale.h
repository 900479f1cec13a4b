// Switches the process's C locale for one test and puts the old one back
// afterwards, so a test can show that output does not follow the locale.
#ifndef TORVALIN_TESTS_SUPPORT_SCOPED_LOCALE_H_
#define TORVALIN_TESTS_SUPPORT_SCOPED_LOCALE_H_

#include <clocale>
#include <string>

namespace torvalin::testing {

class ScopedLocale {
 public:
  // |name| as setlocale takes it; the locales the build makes itself
  // ("de_DE.UTF-8", "ps_AF.UTF-8") need LOCPATH set by the test's
  // environment.
  explicit ScopedLocale(const char* name, int category = LC_ALL)
      : category_(category), saved_(std::setlocale(category, nullptr)) {
    active_ = std::setlocale(category, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(category_, saved_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  // Whether the locale could be switched to.
  bool active() const { return active_; }

 private:
  int category_;
  std::string saved_;
  bool active_ = false;
};

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_SUPPORT_SCOPED_LOCALE_H_
