#include "cli/command_line.h"

#include <string_view>

#include "cli/commands.h"
#include "platform/failure_text.h"

namespace torvalin::cli {

namespace {

// The value of "--name VALUE" or "--name=VALUE" at |args[i]|, advancing |i|
// past it; nullopt when |args[i]| is not that option.
std::optional<std::string> TakeValue(const std::vector<std::string>& args,
                                     std::size_t& i, std::string_view name) {
  const std::string& arg = args[i];
  if (arg == name) {
    if (i + 1 >= args.size()) {
      throw UsageError("option " + std::string(name) + " needs a value");
    }
    return args[++i];
  }
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
      arg[name.size()] == '=') {
    return arg.substr(name.size() + 1);
  }
  return std::nullopt;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// A secret given as an option's value is in the process list for every
// user of the machine to read; the value is never repeated.
void RefuseSecretOption(std::string_view arg) {
  if (arg == "--token" || arg.starts_with("--token=")) {
    throw UsageError(
        "option --token is refused: every user of this machine could read "
        "the token in the process list; put it in a file only you may read "
        "and give --token-file FILE or [SERVE] TokenFile");
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no command given");
  CommandLine line;
  line.command = FindCommand(args[0]);
  if (line.command == nullptr) {
    throw UsageError("unknown command '" + ShownText(args[0]) + "'");
  }
  // --help and --version take no options and look no further.
  if (line.command->options.empty()) return line;

  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (IsHelp(arg)) {
      line.command = FindCommand("--help");
      return line;
    }
    RefuseSecretOption(arg);
    const Option* option = FindOption(arg);
    if (option == nullptr)
      throw UsageError("unknown option '" + ShownText(arg) + "'");
    if (!line.command->Takes(*option)) {
      throw UsageError("unknown option '" + ShownText(arg) + "' for " +
                       std::string(line.command->name));
    }
    if (option->flag != nullptr) {
      line.*option->flag = true;
      continue;
    }
    std::optional<std::string>& field = line.*option->text;
    if (field.has_value()) {
      throw UsageError("option " + std::string(option->name) + " given twice");
    }
    field = TakeValue(args, i, option->name);
  }
  return line;
}

}  // namespace torvalin::cli
