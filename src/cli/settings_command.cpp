#include "cli/settings_command.h"

#include "cli/cli_settings.h"
#include "cli/commands.h"

namespace torvalin::cli {

int RunSettingsCommand(const CommandLine& line, std::ostream& out,
                       std::ostream& /*err*/) {
  const ResolvedSettings resolved = ResolveSettings(line);
  out << "settings file: " << resolved.config_path << "  ("
      << resolved.config_reason << ")\n";
  for (const SettingChoice& item : resolved.items) {
    out << item.key << '=' << item.value << "  (" << SourceName(item.source)
        << ")\n";
  }
  return kExitSuccess;
}

}  // namespace torvalin::cli
