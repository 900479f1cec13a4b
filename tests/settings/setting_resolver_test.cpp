/*
 * Checks where a setting's value comes from and how that source is worded. The first test resolves
 * StaleAfter against a file written for each case. The second builds its choices by hand and needs
 * no file.
 */
#include "settings/setting_resolver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/ini_file.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

TEST(SettingResolverTest, TheOptionWinsThenTheKeyOfItsSectionThenTheDefault) {
  struct Case {
    const char* name;
    const char* file;  // the settings file's text
    // nullopt means the option was not given; an empty string is a given option and still beats
    // the key.
    std::optional<std::string> option;
    std::string value;
    SettingSource source;
  };
  const Case cases[] = {
      {"the key of its own section, in any case",
       "[MAIN]\r\nStaleAfter=9\r\n[collect]\r\nstaleafter=4\r\n", std::nullopt,
       "4", SettingSource::kFile},
      {"the same key in another section is not it",
       "[MAIN]\r\nStaleAfter=9\r\n", std::nullopt, "none",
       SettingSource::kDefault},
      {"an empty key is a value", "[COLLECT]\r\nStaleAfter=\r\n", std::nullopt,
       "", SettingSource::kFile},
      {"the option wins over the key", "[COLLECT]\r\nStaleAfter=4\r\n",
       std::string("3"), "3", SettingSource::kOption},
      {"an empty option wins too", "[COLLECT]\r\nStaleAfter=4\r\n",
       std::string(), "", SettingSource::kOption},
  };
  testing::TempFolder folder;
  const std::string path = folder.Path("config.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(path, c.file);
    // No case stores the word none, so a fallback to the default cannot pass for a stored value.
    const SettingChoice choice =
        ResolveSetting(setting::kStaleAfter, c.option, TIniFile(path), "none");
    EXPECT_EQ(choice.value, c.value);
    EXPECT_EQ(choice.source, c.source);
    EXPECT_EQ(choice.name.key, "StaleAfter");
  }
}

TEST(SettingResolverTest, TheOriginNamesTheOptionOrTheKeySectionAndFile) {
  // Both choices hold the same name and value, so only the source can decide whether the text
  // names the option or the key with its section and file.
  const SettingChoice option{setting::kFactor, "0", SettingSource::kOption};
  const SettingChoice stored{setting::kFactor, "0", SettingSource::kFile};
  EXPECT_EQ(SettingOrigin(option, "--factor", "/etc/config.ini"),
            "option --factor");
  EXPECT_EQ(SettingOrigin(stored, "--factor", "/etc/config.ini"),
            "Factor in section [REPORT] of /etc/config.ini");
}

}  // namespace
}  // namespace torvalin
