#include "platform/locale_settings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <iterator>
#endif

namespace torvalin {
namespace {

#ifdef _WIN32
// Windows takes the separator from the user's regional settings, not from
// the C locale: a test changes the decimal symbol there, as the user would
// in the Control Panel, and puts the old one back afterwards.
class LocaleSettingsTest : public ::testing::Test {
 protected:
  LocaleSettingsTest() {
    wchar_t symbol[16] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, symbol,
                       static_cast<int>(std::size(symbol))) > 0) {
      saved_ = symbol;
    }
  }
  ~LocaleSettingsTest() override {
    if (!saved_.empty()) {
      SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_.c_str());
    }
  }

  // Makes the comma the user's decimal symbol; false when it cannot be set.
  bool UseCommaLocale() {
    return !saved_.empty() &&
           SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L",") != 0;
  }

 private:
  std::wstring saved_;
};
#else
// Switches LC_NUMERIC for one test and puts the old one back afterwards.
class LocaleSettingsTest : public ::testing::Test {
 protected:
  LocaleSettingsTest() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {}
  ~LocaleSettingsTest() override { std::setlocale(LC_NUMERIC, saved_.c_str()); }

  // Switches to the first installed locale whose decimal separator is the
  // comma; false when none is installed.
  static bool UseCommaLocale() {
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
          "nl_NL.UTF-8", "es_ES.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
      if (std::setlocale(LC_NUMERIC, name) != nullptr &&
          std::string(std::localeconv()->decimal_point) == ",") {
        return true;
      }
    }
    return false;
  }

 private:
  std::string saved_;
};
#endif

TEST_F(LocaleSettingsTest, ThePointUnderTheCLocale) {
  ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
  EXPECT_EQ(LocaleDecimalSeparator(), ".");
}

TEST_F(LocaleSettingsTest, TheCommaUnderACommaLocale) {
  if (!UseCommaLocale()) GTEST_SKIP() << "no comma locale installed";
  EXPECT_EQ(LocaleDecimalSeparator(), ",");
}

// ps_AF's separator, U+066B, takes two bytes in UTF-8: it is taken whole.
TEST_F(LocaleSettingsTest, TheArabicSeparatorWholeUnderPsAf) {
  if (std::setlocale(LC_NUMERIC, "ps_AF.UTF-8") == nullptr) {
    GTEST_SKIP() << "no ps_AF locale";
  }
  EXPECT_EQ(LocaleDecimalSeparator(), "\xD9\xAB");
}

}  // namespace
}  // namespace torvalin
