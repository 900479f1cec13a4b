/*
 * Settles which of option, settings file or default supplies each text a run needs, and keeps that
 * source beside the value. ResolveSettings fills a ResolvedSettings from the parsed command line
 * and does not itself check the numbers. The member functions convert the texts later, and use the
 * stored source and path to say where a bad one came from.
 */
#include "cli/cli_settings.h"

#include "collection/day_count.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "settings/ini_file.h"
#include "settings/setting_names.h"
#include "settings/settings.h"
#include "settings/stale_after.h"

namespace torvalin::cli {

namespace {

// The day count's place among the four, which are in key order.
constexpr std::size_t kDayCountItem = 1;

}  // namespace

RunSettings ResolvedSettings::ToRunSettings() const {
  RunSettings settings;
  // Each table entry's text is a pointer to a RunSettings member, so items[i] lands in the field
  // that key i stands for.
  for (std::size_t i = 0; i < kSettingKeys.size(); ++i)
    settings.*kSettingKeys[i].text = items[i].value;
  return settings;
}

std::optional<long long> ResolvedSettings::StaleAfterDays() const {
  const SettingChoice& choice = stale_after;
  // An explicit "--stale-after=" also gives an empty text, but it goes on to the parser instead of
  // counting as unset.
  if (choice.value.empty() && choice.source != SettingSource::kOption) {
    return std::nullopt;
  }
  if (const auto days = ParseStaleAfter(choice.value)) return days;
  throw UsageError(SettingOrigin(choice, "--stale-after", config_path) +
                   " needs a whole number of days from 1 on, not '" +
                   ShownText(choice.value) + "'");
}

std::string ResolvedSettings::DayCountFault() const {
  const SettingChoice& choice = items[kDayCountItem];
  try {
    // The number is discarded: the conversion is tried only to see whether it throws.
    StrToInt(choice.value);
    return "";
  } catch (const EConvertError&) {
    return SettingOrigin(choice, "--days", config_path) +
           " needs a whole number of days, not '" + ShownText(choice.value) +
           "'";
  }
}

void ResolvedSettings::CheckDayCountOption() const {
  if (items[kDayCountItem].source != SettingSource::kOption) return;
  if (std::string fault = DayCountFault(); !fault.empty()) {
    throw UsageError(fault);
  }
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
  // The options and the run's settings in the settings file's key order.
  const std::optional<std::string>* options[] = {
      &line.url, &line.day_count, &line.download_folder, &line.csv};
  // These two arrays, kSettingKeys and items are matched by index alone, so a reordering must
  // reach them all, and kDayCountItem too: index 1 is --days here.
  const SettingName* names[] = {&setting::kUrl, &setting::kCountLogfiles,
                                &setting::kLog, &setting::kCsvFile};
  for (std::size_t i = 0; i < kSettingKeys.size(); ++i) {
    resolved.items[i] = ResolveSetting(*names[i], *options[i], ini,
                                       defaults.*kSettingKeys[i].text);
  }
  resolved.stale_after =
      ResolveSetting(setting::kStaleAfter, line.stale_after, ini, "");
  resolved.warnings = UnknownSettingWarnings(ini.Names(), resolved.config_path);
  return resolved;
}

ResolvedSettings ResolveSettings(const CommandLine& line, std::ostream& err) {
  ResolvedSettings resolved = ResolveSettings(line);
  // The warnings stay in the result, so a caller printing them again would show them twice.
  for (const std::string& warning : resolved.warnings) err << warning << '\n';
  return resolved;
}

}  // namespace torvalin::cli
