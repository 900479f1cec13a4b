// Where a command takes a setting from: its option first, then the
// settings file's key, then the default; and how a message names the one
// that was chosen.
#ifndef TORVALIN_SETTINGS_SETTING_RESOLVER_H_
#define TORVALIN_SETTINGS_SETTING_RESOLVER_H_

#include <optional>
#include <string>
#include <string_view>

#include "settings/ini_file.h"
#include "settings/setting_table.h"

namespace torvalin {

enum class SettingSource { kOption, kFile, kDefault };

// A setting's value and where it came from.
struct SettingChoice {
  SettingName name;
  std::string value;
  SettingSource source = SettingSource::kDefault;
};

// |option| when it is given, else |name|'s key in |ini|, else |fallback|.
// Fails as TIniFile::FindString does.
SettingChoice ResolveSetting(const SettingName& name,
                             const std::optional<std::string>& option,
                             const TIniFile& ini, std::string fallback);

// The same without an option.
SettingChoice ResolveSetting(const SettingName& name, const TIniFile& ini,
                             std::string fallback);

// What a message says the value came from: "option |option_name|" for an
// option, else "Key in section [SECTION] of |config_path|".
std::string SettingOrigin(const SettingChoice& choice,
                          std::string_view option_name,
                          std::string_view config_path);

// "option", "file" or "default".
const char* SourceName(SettingSource source);

}  // namespace torvalin

#endif  // TORVALIN_SETTINGS_SETTING_RESOLVER_H_
