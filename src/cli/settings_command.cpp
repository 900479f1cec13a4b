#include "cli/settings_command.h"

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/cli_settings.h"
#include "cli/collect_command.h"
#include "cli/commands.h"
#include "cli/mqtt_settings.h"
#include "cli/publish_command.h"
#include "cli/report_command.h"
#include "cli/serve_command.h"
#include "collection/day_outcome_text.h"
#include "dashboard/serve_settings.h"
#include "hub/hub_settings.h"
#include "platform/failure_text.h"
#include "platform/file_system.h"
#include "settings/ini_file.h"
#include "settings/setting_resolver.h"
#include "settings/setting_table.h"
#include "table/csv_file.h"

namespace torvalin::cli {

namespace {

// A line of the listing: the choice and what it means, if that needs
// saying.
struct Listed {
  SettingChoice choice;
  std::string note;
};

// The places of the download folder and the CSV file among the four,
// which are in key order.
constexpr std::size_t kLogItem = 2;
constexpr std::size_t kCsvFileItem = 3;

bool SameName(const SettingName& a, const SettingName& b) {
  return a.section == b.section && a.key == b.key;
}

// The token serve would use, told as set or not: from the TokenFile it
// names, else from Token itself. Its value is never shown.
Listed TokenLine(const SettingChoice& token_file, const SettingChoice& token) {
  if (!token_file.value.empty()) {
    return {{setting::kToken, "(set, from " + token_file.value + ")",
             token_file.source},
            ""};
  }
  if (!token.value.empty()) {
    return {{setting::kToken, "(set)", token.source}, ""};
  }
  return {token, "; none"};
}

// What a run would fail on of its own settings, as it words it: the day
// count, StaleAfter, a download folder that is a file, a CSV file the
// save refuses (but one in the download folder, which the run makes).
std::vector<std::string> RunSettingFaults(const ResolvedSettings& resolved) {
  std::vector<std::string> faults;
  if (std::string fault = resolved.DayCountFault(); !fault.empty()) {
    faults.push_back(std::move(fault));
  }
  try {
    resolved.StaleAfterDays();
  } catch (const UsageError& fault) {
    faults.push_back(fault.what());
  }
  // The folder the run's files go into: the text before the name it
  // appends. A missing one the run creates, with its parents.
  const SettingChoice& log = resolved.items[kLogItem];
  const std::string folder = ExtractFileDir(log.value + "log.txt");
  if (!folder.empty() && FileExists(folder)) {
    faults.push_back(SettingOrigin(log, "--dir", resolved.config_path) +
                     " names '" + ShownText(log.value) + "', but " + folder +
                     " is a file, not a folder");
  }
  const SettingChoice& csv = resolved.items[kCsvFileItem];
  const std::string csv_folder = ExtractFileDir(csv.value);
  // The default lies in the default download folder, which the run
  // makes; only a CSV file the user named is held to its folder.
  const bool made_by_the_run =
      csv.source == SettingSource::kDefault ||
      (!csv_folder.empty() && folder.starts_with(csv_folder) &&
       (folder.size() == csv_folder.size() ||
        IsFolderSeparator(folder[csv_folder.size()])));
  try {
    if (!made_by_the_run) CheckCsvPath(csv.value);
  } catch (const std::exception& failure) {
    faults.push_back(SettingOrigin(csv, "--csv", resolved.config_path) + ": " +
                     FailureTextNamingFile(failure));
  }
  return faults;
}

}  // namespace

int RunSettingsCommand(const CommandLine& line, std::ostream& out,
                       std::ostream& err) {
  const ResolvedSettings resolved = ResolveSettings(line, err);
  for (const std::string& warning :
       SeparatorWarnings(resolved.ToRunSettings())) {
    err << warning << '\n';
  }
  out << "settings file: " << resolved.config_path << "  ("
      << resolved.config_reason << ")\n";
  const TIniFile ini(resolved.config_path);
  // Its values would show as defaults without a word of why.
  if (const std::error_code problem = ini.ReadProblem()) {
    out << "settings file cannot be read: " << SystemErrorText(problem)
        << "; the defaults stand in for its values\n";
  }
  std::vector<Listed> lines;
  for (const SettingChoice& item : resolved.items) lines.push_back({item, ""});
  lines.push_back({resolved.stale_after,
                   resolved.stale_after.value.empty() ? "; no check" : ""});
  const ReportChoices report_choices =
      ResolveReportChoices(line, ini, resolved.ToRunSettings().csv_file);
  // Without a factor or a price the report has no energy or no cost; an
  // empty key is no number and fails the report.
  for (const SettingChoice* amount :
       {&report_choices.factor, &report_choices.price}) {
    lines.push_back(
        {*amount, amount->source == SettingSource::kDefault ? "; none" : ""});
  }
  lines.push_back({report_choices.tariffs, report_choices.tariffs_found
                                               ? ""
                                               : "; not there: no tariffs"});
  for (const SettingChoice* item :
       {&report_choices.billing_start, &report_choices.temperatures,
        &report_choices.heating_limit}) {
    lines.push_back({*item, item->value.empty() ? "; none" : ""});
  }
  lines.push_back({report_choices.events, report_choices.events_found
                                              ? ""
                                              : "; not there: no events"});
  lines.push_back({report_choices.unit, ""});
  lines.push_back({report_choices.currency, ""});
  // The server's: settings takes none of its options.
  lines.push_back(
      {ResolveSetting(setting::kListen, ini, std::string(kDefaultListen)), ""});
  const SettingChoice token_file = ResolveSetting(setting::kTokenFile, ini, "");
  lines.push_back({token_file, token_file.value.empty() ? "; none" : ""});
  lines.push_back(
      TokenLine(token_file, ResolveSetting(setting::kToken, ini, "")));
  const SettingChoice collect_at = ResolveSetting(setting::kCollectAt, ini, "");
  lines.push_back({collect_at, collect_at.source == SettingSource::kDefault
                                   ? "; none"
                                   : ""});
  const SettingChoice language = ResolveSetting(setting::kLanguage, ini, "");
  lines.push_back({language, language.source == SettingSource::kDefault
                                 ? "; none: the browser's"
                                 : ""});
  // Home Assistant's: the token told only as set or not, and where from.
  const SettingChoice hub_url =
      ResolveSetting(setting::kHomeAssistantUrl, ini, "");
  lines.push_back({hub_url, hub_url.value.empty() ? "; none" : ""});
  const HubTokenSource hub_token = ResolveHubTokenSource(line, ini);
  lines.push_back({ResolveSetting(setting::kHomeAssistantTokenFile, ini, ""),
                   "; the token " + hub_token.Shown()});
  lines.push_back({ResolveSetting(setting::kHomeAssistantName, ini,
                                  std::string(kDefaultHubName)),
                   ""});
  const SettingChoice hub_ca_file =
      ResolveSetting(setting::kHomeAssistantCaFile, ini, "");
  lines.push_back({hub_ca_file, hub_ca_file.value.empty()
                                    ? "; none: the system's certificates"
                                    : ""});
  // The broker's: the password told only as set, and from which file.
  for (auto& [choice, note] : MqttSettingLines(ini)) {
    lines.push_back({std::move(choice), std::move(note)});
  }

  // In the table's order, every key of it.
  for (const SettingName& name : kSettingTable) {
    for (const Listed& listed : lines) {
      if (!SameName(listed.choice.name, name)) continue;
      out << name.key << '=' << listed.choice.value << "  ("
          << SourceName(listed.choice.source) << listed.note << ")\n";
    }
  }

  // Each value checked as the command that uses it checks it.
  std::vector<std::string> faults = RunSettingFaults(resolved);
  for (std::vector<std::string> more :
       {ReportSettingFaults(line, ini, resolved.config_path,
                            resolved.ToRunSettings().csv_file),
        ServeSettingFaults(line, resolved),
        PublishSettingFaults(line, resolved)}) {
    faults.insert(faults.end(), more.begin(), more.end());
  }
  for (const std::string& fault : faults) {
    err << "torvalin-cli: " << fault << '\n';
  }
  if (!faults.empty()) return kExitRunFailed;
  return kExitSuccess;
}

namespace {

// settings shows what a run would use, so it takes a run's texts, but
// --quiet would leave it nothing to print.
constexpr const Option* kOptions[] = {
    &kUrlOption,          &kDaysOption,         &kDirOption,
    &kCsvOption,          &kConfigOption,       &kTariffsOption,
    &kBillingStartOption, &kTemperaturesOption, &kEventsOption,
    &kStaleAfterOption};

constexpr SynopsisPiece kSynopsis[] = {{&kConfigOption}, {}};

}  // namespace

constexpr Command kSettingsCommand{
    .name = "settings",
    .summary =
        "Prints the settings file collect would read and why,\n"
        "the four settings it would use and the report's files\n"
        "and billing start, and where each comes from. Checks\n"
        "each value as the command using it would: exit 1 when\n"
        "one is wrong, each told on stderr.",
    .options = kOptions,
    .own_options = {},
    .synopsis = kSynopsis,
    .run = RunSettingsCommand};

}  // namespace torvalin::cli
