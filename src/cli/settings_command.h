// torvalin-cli settings: the settings file a run would read and why, and
// every key of its table (settings/setting_table.h) with the value a
// command would use and where it comes from; a token only as set.
#ifndef TORVALIN_CLI_SETTINGS_COMMAND_H_
#define TORVALIN_CLI_SETTINGS_COMMAND_H_

#include <ostream>

#include "cli/command_line.h"
#include "cli/commands.h"

namespace torvalin::cli {

// Prints the settings |line| resolves to on |out|; makes no run. (Named
// apart from RunSettings, the type of a run's four texts.)
int RunSettingsCommand(const CommandLine& line, std::ostream& out,
                       std::ostream& err);

extern const Command kSettingsCommand;

}  // namespace torvalin::cli

#endif  // TORVALIN_CLI_SETTINGS_COMMAND_H_
