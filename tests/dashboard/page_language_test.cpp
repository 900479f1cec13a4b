/*
 * Checks how a page picks English, German or Dutch: a fixed setting wins, else the browser's
 * Accept-Language header decides, else English. The header's parser gives no value when nothing
 * fits, and the fallback to English belongs to the chooser alone.
 */
#include "dashboard/page_language.h"

#include <gtest/gtest.h>

#include <optional>

namespace torvalin {
namespace {

constexpr Language kEn = Language::kEnglish;
constexpr Language kDe = Language::kGerman;
constexpr Language kNl = Language::kDutch;

TEST(AcceptedLanguage, TakesTheMostWantedOfItsLanguagesByQValue) {
  struct Case {
    const char* header;
    std::optional<Language> language;
  };
  // The highest q-value wins whatever the order, and a range without one counts as 1. At equal
  // values the one listed first is taken here, German at 0.8 before Dutch at 0.8. Subtags and
  // letter case don't matter, but deu is not de. Three decimals are accepted, four are not, and
  // neither is a value above 1.
  const Case cases[] = {
      {"de", kDe},
      {"de-AT", kDe},
      {"de-CH,de;q=0.9,en;q=0.8", kDe},
      {"nl-BE, fr;q=0.9", kNl},
      {"fr-FR,fr;q=0.9,nl;q=0.8,de;q=0.7", kNl},
      {"en-GB,en;q=0.9,de;q=0.8", kEn},
      {"de;q=0.5, nl;q=0.8", kNl},
      {"de;q=0.8, nl;q=0.8", kDe},
      {"de ; q = 0.4 , en;Q=0.3", kDe},
      {"en;q=0, de;q=0.1", kDe},
      {"EN-us", kEn},
      {"de;q=1.000", kDe},
      {"nl;q=0.001,de;q=0", kNl},
      // None of the three, or none wanted: nothing chosen.
      {"", std::nullopt},
      {"fr, it;q=0.5", std::nullopt},
      {"*", std::nullopt},
      {"de;q=0", std::nullopt},
      {"deu, dutch, english", std::nullopt},
      // A q-value that is no number rules its range out.
      {"de;q=high, nl;q=0.2", kNl},
      {"de;q=2", std::nullopt},
      {"de;q=0.1234", std::nullopt},
      {"de;q=", std::nullopt},
      {",,;q=1,", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AcceptedLanguage(c.header), c.language) << c.header;
  }
}

TEST(ChoosePageLanguage, TheSettingFixesOneElseTheBrowsersElseEnglish) {
  EXPECT_EQ(ChoosePageLanguage(kNl, "de-AT,de"), kNl);
  EXPECT_EQ(ChoosePageLanguage(kEn, "de"), kEn);
  EXPECT_EQ(ChoosePageLanguage(std::nullopt, "de-AT,de"), kDe);
  EXPECT_EQ(ChoosePageLanguage(std::nullopt, "fr"), kEn);
  EXPECT_EQ(ChoosePageLanguage(std::nullopt, ""), kEn);
}

}  // namespace
}  // namespace torvalin
