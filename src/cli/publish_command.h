// torvalin-cli publish: the report's days into the household's hub, as
// Home Assistant's long-term statistics over its WebSocket API.
#ifndef TORVALIN_CLI_PUBLISH_COMMAND_H_
#define TORVALIN_CLI_PUBLISH_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_settings.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "settings/ini_file.h"
#include "settings/setting_resolver.h"

namespace torvalin::cli {

// Where Home Assistant's token comes from: --token-file, else the
// environment's TORVALIN_HA_TOKEN, else [HOMEASSISTANT] TokenFile.
struct HubTokenSource {
  SettingChoice file;  // the token file's choice; empty value: none
  bool from_environment = false;
  // "(set, from FILE)", "(set, from TORVALIN_HA_TOKEN)" or "(not set)":
  // all that any output says of the token.
  std::string Shown() const;
};

HubTokenSource ResolveHubTokenSource(const CommandLine& line,
                                     const TIniFile& ini);

// The token |source| gives, or why it gives none (a refused file, naming
// it, or no token at all); the token is never in the problem.
struct HubToken {
  std::string token;
  std::string problem;
};
HubToken ReadHubToken(const HubTokenSource& source);

// What publish would refuse of the settings and options |line| and
// |resolved| give, a message each as publish words it: the hub's URL, the
// statistics' name, the token's file. Empty when publish would take them.
std::vector<std::string> PublishSettingFaults(const CommandLine& line,
                                              const ResolvedSettings& resolved);

// Publishes the report's days: to Home Assistant when --home-assistant or
// [HOMEASSISTANT] URL names it. Gives 0; 1 when the hub cannot be reached
// or refuses the token or a batch; 2 for a bad URL, name or token file,
// a bad row in the report's files, and when nothing names where to
// publish.
int RunPublish(const CommandLine& line, std::ostream& out, std::ostream& err);

extern const Command kPublishCommand;

}  // namespace torvalin::cli

#endif  // TORVALIN_CLI_PUBLISH_COMMAND_H_
