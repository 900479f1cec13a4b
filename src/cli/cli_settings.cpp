#include "cli/cli_settings.h"

#include "platform/failure_text.h"
#include "report/reading_checks.h"
#include "settings/ini_file.h"
#include "settings/settings.h"

namespace torvalin::cli {

RunSettings ResolvedSettings::ToRunSettings() const {
  RunSettings settings;
  for (std::size_t i = 0; i < kSettingKeys.size(); ++i)
    settings.*kSettingKeys[i].text = items[i].value;
  return settings;
}

std::optional<long long> ResolvedSettings::StaleAfterDays() const {
  const SettingChoice& choice = stale_after;
  if (choice.value.empty() && choice.source != Source::kOption) {
    return std::nullopt;
  }
  if (const auto days = report::ParseStaleAfter(choice.value)) return days;
  const std::string wanted = " needs a whole number of days from 1 on, not '" +
                             ShownText(choice.value) + "'";
  if (choice.source == Source::kOption) {
    throw UsageError("option --stale-after" + wanted);
  }
  throw UsageError(std::string(report::kStaleAfterKey) + " in section [" +
                   std::string(report::kCollectSection) + "] of " +
                   config_path + wanted);
}

ResolvedSettings ResolveSettings(const CommandLine& line) {
  ResolvedSettings resolved;
  if (line.config) {
    resolved.config_path = *line.config;
    resolved.config_reason = "given by --config";
  } else {
    ConfigFileChoice choice = ChooseConfigFile();
    resolved.config_path = std::move(choice.path);
    resolved.config_reason = ConfigFileReasonText(choice.reason);
  }
  const TIniFile ini(resolved.config_path);
  const RunSettings defaults = DefaultSettings();
  // The options in the settings file's key order.
  const std::optional<std::string>* options[] = {
      &line.url, &line.day_count, &line.download_folder, &line.csv};
  for (std::size_t i = 0; i < kSettingKeys.size(); ++i) {
    const SettingKey& key = kSettingKeys[i];
    SettingChoice& item = resolved.items[i];
    item.key = key.key;
    if (*options[i]) {
      item.value = **options[i];
      item.source = Source::kOption;
    } else if (auto stored = ini.FindString(std::string(kSettingsSection),
                                            std::string(key.key))) {
      item.value = std::move(*stored);
      item.source = Source::kFile;
    } else {
      item.value = defaults.*key.text;
      item.source = Source::kDefault;
    }
  }
  resolved.stale_after.key = report::kStaleAfterKey;
  if (line.stale_after) {
    resolved.stale_after.value = *line.stale_after;
    resolved.stale_after.source = Source::kOption;
  } else if (auto stored = report::LoadStaleAfter(ini)) {
    resolved.stale_after.value = std::move(*stored);
    resolved.stale_after.source = Source::kFile;
  } else {
    resolved.stale_after.source = Source::kDefault;
  }
  return resolved;
}

const char* SourceName(Source source) {
  switch (source) {
    case Source::kOption:
      return "option";
    case Source::kFile:
      return "file";
    case Source::kDefault:
      return "default";
  }
  return "";
}

}  // namespace torvalin::cli
