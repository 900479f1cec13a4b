#include "cli/settings_command.h"

#include <system_error>

#include "cli/cli_settings.h"
#include "cli/commands.h"
#include "cli/report_command.h"
#include "platform/file_system.h"
#include "settings/ini_file.h"

namespace torvalin::cli {

int RunSettingsCommand(const CommandLine& line, std::ostream& out,
                       std::ostream& /*err*/) {
  const ResolvedSettings resolved = ResolveSettings(line);
  out << "settings file: " << resolved.config_path << "  ("
      << resolved.config_reason << ")\n";
  // Its values would show as defaults without a word of why.
  if (const std::error_code problem =
          TIniFile(resolved.config_path).ReadProblem()) {
    out << "settings file cannot be read: " << SystemErrorText(problem)
        << "; the defaults stand in for its values\n";
  }
  for (const SettingChoice& item : resolved.items) {
    out << item.name.key << '=' << item.value << "  ("
        << SourceName(item.source) << ")\n";
  }
  out << resolved.stale_after.name.key << '=' << resolved.stale_after.value
      << "  (" << SourceName(resolved.stale_after.source)
      << (resolved.stale_after.value.empty() ? "; no check" : "") << ")\n";
  // The report's own files; its factor and price are in the settings file
  // for all to read.
  const ReportChoices report_choices = ResolveReportChoices(
      line, TIniFile(resolved.config_path), resolved.ToRunSettings().csv_file);
  out << report_choices.tariffs.name.key << '=' << report_choices.tariffs.value
      << "  (" << SourceName(report_choices.tariffs.source)
      << (report_choices.tariffs_found ? "" : "; not there: no tariffs")
      << ")\n";
  for (const SettingChoice* item :
       {&report_choices.billing_start, &report_choices.temperatures,
        &report_choices.heating_limit}) {
    out << item->name.key << '=' << item->value << "  ("
        << SourceName(item->source) << (item->value.empty() ? "; none" : "")
        << ")\n";
  }
  out << report_choices.events.name.key << '=' << report_choices.events.value
      << "  (" << SourceName(report_choices.events.source)
      << (report_choices.events_found ? "" : "; not there: no events") << ")\n";
  return kExitSuccess;
}

}  // namespace torvalin::cli
