// torvalin-cli settings: the settings file a run would read and why, and
// the four settings it would use with where each comes from.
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
