// torvalin-cli serve: the dashboard, a web page of the readings, the use
// and the cost, with "Collect now", until Ctrl+C or SIGTERM.
#ifndef TORVALIN_CLI_SERVE_COMMAND_H_
#define TORVALIN_CLI_SERVE_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_settings.h"
#include "cli/command_line.h"
#include "cli/commands.h"

namespace torvalin::cli {

// Serves on the address |line| or the settings file's [SERVE] Listen
// gives, printing "listening on http://ADDRESS:PORT/" first on |err|,
// until a stop is requested; a running collection finishes its current
// file first. The token comes from --token-file, else [SERVE] TokenFile,
// else [SERVE] Token; a file of them that others may read is refused.
// With --new-token, stores a new token in the settings file, made its
// owner's alone, and prints it on |out| instead. Gives 0; 1 when the
// address cannot be listened on; 2 for a bad address, CollectAt, token or
// token file, and for an address off loopback without a token.
int RunServe(const CommandLine& line, std::ostream& out, std::ostream& err);

// What serve would refuse of the settings and options that |line| and
// |resolved| give, a message each as serve words it: the address, the
// token or its file, an address off loopback without a token, CollectAt.
// Empty when serve would start with them.
std::vector<std::string> ServeSettingFaults(const CommandLine& line,
                                            const ResolvedSettings& resolved);

extern const Command kServeCommand;

}  // namespace torvalin::cli

#endif  // TORVALIN_CLI_SERVE_COMMAND_H_
