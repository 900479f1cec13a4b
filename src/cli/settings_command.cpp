#include "cli/settings_command.h"

#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_settings.h"
#include "cli/collect_command.h"
#include "cli/commands.h"
#include "cli/report_command.h"
#include "collection/day_outcome_text.h"
#include "dashboard/serve_settings.h"
#include "platform/file_system.h"
#include "settings/ini_file.h"
#include "settings/setting_resolver.h"
#include "settings/setting_table.h"

namespace torvalin::cli {

namespace {

// A line of the listing: the choice and what it means, if that needs
// saying.
struct Listed {
  SettingChoice choice;
  std::string note;
};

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

}  // namespace

int RunSettingsCommand(const CommandLine& line, std::ostream& out,
                       std::ostream& err) {
  const ResolvedSettings resolved = ResolveSettings(line);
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

  // In the table's order, every key of it.
  for (const SettingName& name : kSettingTable) {
    for (const Listed& listed : lines) {
      if (!SameName(listed.choice.name, name)) continue;
      out << name.key << '=' << listed.choice.value << "  ("
          << SourceName(listed.choice.source) << listed.note << ")\n";
    }
  }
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
        "and billing start, and where each comes from.",
    .options = kOptions,
    .own_options = {},
    .synopsis = kSynopsis,
    .run = RunSettingsCommand};

}  // namespace torvalin::cli
