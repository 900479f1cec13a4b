#include "platform/locale_settings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "collection/log_value.h"

namespace torvalin {
namespace {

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

// The conversion takes the separator it is given, not the locale's.
TEST_F(LocaleSettingsTest, ConversionDoesNotDependOnTheCLocale) {
  if (!UseCommaLocale()) GTEST_SKIP() << "no comma locale installed";
  EXPECT_EQ(StrToFloat("12.5", "."), 12.5L);
  EXPECT_EQ(StrToFloat("12,5", ","), 12.5L);
  EXPECT_EQ(StrToFloat("1.5e3", "."), 1500);
}

}  // namespace
}  // namespace torvalin
