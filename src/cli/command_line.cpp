#include "cli/command_line.h"

#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "platform/failure_text.h"
#include "text/nearest_name.h"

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

// |name| without the dashes it starts with: "days" of "--days".
std::string_view Undashed(std::string_view name) {
  while (name.starts_with('-')) name.remove_prefix(1);
  return name;
}

// "; did you mean 'NAME'?" with the one of |names| nearest to |typed|,
// both compared without their dashes; empty when none is near.
std::string Suggestion(std::string_view typed,
                       const std::vector<std::string_view>& names) {
  std::vector<std::string_view> undashed;
  for (std::string_view name : names) undashed.push_back(Undashed(name));
  const std::optional<std::size_t> nearest =
      NearestName(Undashed(typed), undashed);
  if (!nearest) return "";
  return "; did you mean '" + std::string(names[*nearest]) + "'?";
}

UsageError UnknownCommand(std::string_view typed) {
  std::vector<std::string_view> names;
  for (const Command* command : Commands()) names.push_back(command->name);
  return UsageError("unknown command '" + ShownText(typed) + "'" +
                    Suggestion(typed, names));
}

// An option no command knows; the suggestion is one that |command| takes.
UsageError UnknownOption(std::string_view arg, const Command& command) {
  std::vector<std::string_view> names;
  for (const Option* option : command.options) names.push_back(option->name);
  const std::string_view typed = arg.substr(0, arg.find('='));
  return UsageError("unknown option '" + ShownText(arg) + "'" +
                    Suggestion(typed, names));
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no command given");
  CommandLine line;
  line.command = FindCommand(args[0]);
  if (line.command == nullptr) throw UnknownCommand(args[0]);
  // --help and --version take no options and look no further.
  if (line.command->options.empty()) return line;

  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (IsHelp(arg)) {
      line.help_of = line.command;
      line.command = FindCommand("--help");
      return line;
    }
    RefuseSecretOption(arg);
    const Option* option = FindOption(arg);
    if (option == nullptr) throw UnknownOption(arg, *line.command);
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
