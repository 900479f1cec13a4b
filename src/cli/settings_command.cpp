#include "cli/settings_command.h"

#include <system_error>

#include "cli/cli_settings.h"
#include "cli/commands.h"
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
    out << item.key << '=' << item.value << "  (" << SourceName(item.source)
        << ")\n";
  }
  return kExitSuccess;
}

}  // namespace torvalin::cli
