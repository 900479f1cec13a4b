// The commands of torvalin-cli in one table: each one's name, the options
// it takes, the function that runs it and the usage text made from them.
#ifndef TORVALIN_CLI_COMMANDS_H_
#define TORVALIN_CLI_COMMANDS_H_

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace torvalin::cli {

// The exit status of torvalin-cli.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRunFailed = 1;  // the run or the report failed
inline constexpr int kExitUsage = 2;
// The run's newest good value is older than --stale-after allows.
inline constexpr int kExitStale = 3;

// An option: a switch, or an option with a value ("--name VALUE" or
// "--name=VALUE") that goes into one text of the CommandLine. Each command's
// file declares the options it brings.
struct Option {
  std::string_view name;        // "--url"
  std::string_view short_name;  // "-q"; empty when there is none
  std::string_view value;       // "URL" as the usage names it; empty: a switch
  std::string_view help;        // its lines of the usage text
  std::optional<std::string> CommandLine::*text = nullptr;
  bool CommandLine::*flag = nullptr;
  // The words the value is one of, as the synopsis shows them
  // ("table|csv|json"); empty: the synopsis shows |value|.
  std::string_view choices = "";
};

// A switch: an option without a value, which sets |flag|.
constexpr Option Switch(std::string_view name, std::string_view help,
                        bool CommandLine::*flag,
                        std::string_view short_name = "") {
  return {.name = name,
          .short_name = short_name,
          .value = "",
          .help = help,
          .text = nullptr,
          .flag = flag};
}

// How a piece of a command's synopsis joins the one before it.
enum class Joint {
  kApart,      // " [--csv FILE]"
  kOr,         // " | --readings FILE", within the same brackets
  kWithin,     // " [--date-format F]", within the brackets before
  kOtherForm,  // " | serve --new-token": the command's other way of use,
               // which needs the option
};

// A piece of a synopsis: one option, or with none "[OPTIONS]", the rest of
// what the command takes.
struct SynopsisPiece {
  const Option* option = nullptr;
  Joint joint = Joint::kApart;
};

// Runs the command |line| asks for, printing to |out| and |err|, and gives
// the exit status. May throw UsageError for a bad value of an option.
using CommandFunction = int (*)(const CommandLine& line, std::ostream& out,
                                std::ostream& err);

struct Command {
  std::string_view name;     // as typed: "collect"
  std::string_view summary;  // what it does; empty for --help and --version
  std::span<const Option* const> options;  // every option it takes
  // The options its file declares, which the usage lists after the
  // commands in the order of the commands.
  std::span<const Option* const> own_options;
  // Its synopsis; empty: each of |options| apart, in their order.
  std::span<const SynopsisPiece> synopsis;
  CommandFunction run;

  bool Takes(const Option& option) const;
};

// Every command, in the order the usage text shows them.
std::span<const Command* const> Commands();

// The command typed as |name| ("help" and "-h" are --help, "-V" is
// --version); nullptr when there is none.
const Command* FindCommand(std::string_view name);

// The option |arg| gives ("--url", "--url=VALUE", "-q"); nullptr when it
// names none.
const Option* FindOption(std::string_view arg);

// The text that --help prints: every command and every option.
std::string UsageText();

// The text that "torvalin-cli COMMAND --help" prints: |command|'s synopsis,
// what it does and the options it takes, nothing of the others.
std::string CommandUsageText(const Command& command);

// The whole program: parses |args| (those after the program's name), runs
// the command and gives the exit status. A usage error prints its message
// and a line that says where the usage is ("Try 'torvalin-cli collect
// --help'.") to |err|; any other failure its message, a failed write of
// |out| included ("Stream write error", exit 1).
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err);

}  // namespace torvalin::cli

#endif  // TORVALIN_CLI_COMMANDS_H_
