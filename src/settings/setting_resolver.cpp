/*
 * Picks a setting's value from the first source that has one and records that source beside it, so
 * that later messages can tell where the value came from. The settings file is not read when an
 * option is given, so a file that would make the lookup throw does no harm then.
 */
#include "settings/setting_resolver.h"

#include <utility>

namespace torvalin {

SettingChoice ResolveSetting(const SettingName& name,
                             const std::optional<std::string>& option,
                             const TIniFile& ini, std::string fallback) {
  // Presence counts, not content: an option given as an empty string still wins over the file.
  if (option) return {name, *option, SettingSource::kOption};
  if (auto stored =
          ini.FindString(std::string(name.section), std::string(name.key))) {
    return {name, std::move(*stored), SettingSource::kFile};
  }
  return {name, std::move(fallback), SettingSource::kDefault};
}

SettingChoice ResolveSetting(const SettingName& name, const TIniFile& ini,
                             std::string fallback) {
  return ResolveSetting(name, std::nullopt, ini, std::move(fallback));
}

std::string SettingOrigin(const SettingChoice& choice,
                          std::string_view option_name,
                          std::string_view config_path) {
  if (choice.source == SettingSource::kOption) {
    return "option " + std::string(option_name);
  }
  // A default ends up here as well and is described by the key that could have set it.
  return std::string(choice.name.key) + " in section [" +
         std::string(choice.name.section) + "] of " + std::string(config_path);
}

const char* SourceName(SettingSource source) {
  switch (source) {
    case SettingSource::kOption:
      return "option";
    case SettingSource::kFile:
      return "file";
    case SettingSource::kDefault:
      return "default";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

}  // namespace torvalin
