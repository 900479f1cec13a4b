#include "cli/commands.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "cli/collect_command.h"
#include "cli/import_command.h"
#include "cli/publish_command.h"
#include "cli/report_command.h"
#include "cli/serve_command.h"
#include "cli/settings_command.h"
#include "platform/errors.h"
#include "platform/failure_text.h"

#ifndef TORVALIN_VERSION
#define TORVALIN_VERSION "unknown"
#endif

namespace torvalin::cli {

namespace {

int RunVersion(const CommandLine&, std::ostream& out, std::ostream&) {
  out << "torvalin-cli " TORVALIN_VERSION "\n";
  return kExitSuccess;
}

int RunHelp(const CommandLine& line, std::ostream& out, std::ostream&) {
  out << (line.help_of != nullptr ? CommandUsageText(*line.help_of)
                                  : UsageText());
  return kExitSuccess;
}

// They take no options and have no synopsis of their own.
constexpr Command kHelpCommand{.name = "--help",
                               .summary = "",
                               .options = {},
                               .own_options = {},
                               .synopsis = {},
                               .run = RunHelp};
constexpr Command kVersionCommand{.name = "--version",
                                  .summary = "",
                                  .options = {},
                                  .own_options = {},
                                  .synopsis = {},
                                  .run = RunVersion};

// Each command's file declares it and its options; the usage lists the
// commands, and then each one's own options, in this order.
constexpr const Command* kCommands[] = {
    &kCollectCommand, &kSettingsCommand, &kReportCommand, &kImportCommand,
    &kServeCommand,   &kPublishCommand,  &kHelpCommand,   &kVersionCommand};

// Other ways to type a command's name.
constexpr std::pair<std::string_view, std::string_view> kOtherSpellings[] = {
    {"-h", "--help"}, {"help", "--help"}, {"-V", "--version"}};

// What every command's options share, at the end of each usage text.
constexpr std::string_view kSettingsNote =
    "Options not given are taken from the settings file: config.ini\n"
    "beside the program when it is there or the program's folder is\n"
    "writable, else ~/.config/torvalin/config.ini ($XDG_CONFIG_HOME).\n"
    "Texts are used as they stand: nothing is trimmed, no \"/\" added.\n";
constexpr std::string_view kExitStatusNote =
    "Exit status: 0 success, 1 the run (or the report's file) failed,\n"
    "2 bad usage, or a bad row in the tariffs', temperatures' or\n"
    "events' file or in import's --readings file, 3 no good value\n"
    "for longer than --stale-after allows (over 1).\n";

// |text| with every line after the first indented by |indent| spaces.
std::string Indented(std::string_view text, std::size_t indent) {
  std::string result;
  for (char c : text) {
    result += c;
    if (c == '\n') result.append(indent, ' ');
  }
  return result;
}

// |text| followed by spaces up to |width| characters.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// "--url URL", or "--by day|week|month|year|bill" as a synopsis shows it.
std::string SynopsisText(const Option& option) {
  std::string text(option.name);
  const std::string_view value =
      option.choices.empty() ? option.value : option.choices;
  if (!value.empty()) {
    text += ' ';
    text += value;
  }
  return text;
}

// The pieces of |command|'s synopsis that a line may break between:
// "[--csv FILE]", "[--logs | --readings FILE [--date-format F]]",
// "| serve --new-token".
std::vector<std::string> SynopsisPieces(const Command& command) {
  std::vector<SynopsisPiece> pieces(command.synopsis.begin(),
                                    command.synopsis.end());
  if (pieces.empty()) {
    for (const Option* option : command.options) pieces.push_back({option});
  }
  std::vector<std::string> texts;
  std::size_t open = 0;  // brackets the last text leaves to close
  const auto close = [&] {
    if (!texts.empty()) texts.back().append(open, ']');
    open = 0;
  };
  for (const SynopsisPiece& piece : pieces) {
    const std::string option =
        piece.option != nullptr ? SynopsisText(*piece.option) : "OPTIONS";
    switch (piece.joint) {
      case Joint::kApart:
        close();
        texts.push_back('[' + option);
        open = 1;
        break;
      case Joint::kOr:
        texts.back() += " | " + option;
        break;
      case Joint::kWithin:
        texts.back() += " [" + option;
        ++open;
        break;
      case Joint::kOtherForm:
        close();
        texts.push_back("| " + std::string(command.name) + ' ' + option);
        break;
    }
  }
  close();
  return texts;
}

// |head| and |pieces| one after another, a line broken before a piece that
// would end past kSynopsisWidth; the next line starts below the first piece.
std::string WrappedSynopsis(const std::string& head,
                            const std::vector<std::string>& pieces) {
  constexpr std::size_t kSynopsisWidth = 72;
  std::string text = head;
  std::size_t column = head.size();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && column + 1 + pieces[i].size() > kSynopsisWidth) {
      text += '\n' + std::string(head.size(), ' ');
      column = head.size();
    } else if (i > 0) {
      text += ' ';
      ++column;
    }
    text += pieces[i];
    column += pieces[i].size();
  }
  return text;
}

// A line of each of |options| with its help, the help in a column of its
// own.
std::string OptionLines(std::span<const Option* const> options) {
  constexpr std::size_t kHelpColumn = 17;
  std::string text;
  for (const Option* option : options) {
    std::string head = "  ";
    head += option->name;
    if (!option->value.empty()) {
      head += ' ';
      head += option->value;
    }
    // A head too long for its column, with two blanks after it, has the
    // help on the next line.
    if (head.size() + 2 > kHelpColumn) {
      head += '\n' + std::string(kHelpColumn, ' ');
    }
    text += Padded(std::move(head), kHelpColumn) +
            Indented(option->help, kHelpColumn) + '\n';
  }
  return text;
}

// "Usage: torvalin-cli collect [--url URL] ..." and the lines it wraps to.
std::string SynopsisLines(const Command& command, std::string_view lead) {
  const std::string head =
      std::string(lead) + "torvalin-cli " + std::string(command.name) + " ";
  return WrappedSynopsis(head, SynopsisPieces(command)) + '\n';
}

// What follows "torvalin-cli: " and a usage error's message: where to
// read how the command is used.
std::string HelpHint(const std::vector<std::string>& args) {
  const Command* command = args.empty() ? nullptr : FindCommand(args[0]);
  if (command == nullptr || command->summary.empty()) {
    return "Try 'torvalin-cli --help'.\n";
  }
  return "Try 'torvalin-cli " + std::string(command->name) + " --help'.\n";
}

}  // namespace

bool Command::Takes(const Option& option) const {
  // By name: commands may declare an option of the same name with their
  // own help (serve's and publish's --token-file), which FindOption finds
  // as the first command's.
  return std::ranges::any_of(
      options, [&](const Option* taken) { return taken->name == option.name; });
}

std::span<const Command* const> Commands() { return kCommands; }

const Command* FindCommand(std::string_view name) {
  for (const auto& [spelling, command_name] : kOtherSpellings) {
    if (name == spelling) name = command_name;
  }
  for (const Command* command : kCommands) {
    if (command->name == name) return command;
  }
  return nullptr;
}

const Option* FindOption(std::string_view arg) {
  for (const Command* command : kCommands) {
    for (const Option* option : command->own_options) {
      if (arg == option->name) return option;
      if (option->flag != nullptr) {
        if (!option->short_name.empty() && arg == option->short_name) {
          return option;
        }
      } else if (arg.size() > option->name.size() &&
                 arg.starts_with(option->name) &&
                 arg[option->name.size()] == '=') {
        return option;
      }
    }
  }
  return nullptr;
}

std::string UsageText() {
  constexpr std::size_t kSummaryColumn = 10;
  std::string text;
  std::string_view lead = "Usage: ";
  std::string others;  // --help | --version
  for (const Command* command : kCommands) {
    if (command->summary.empty()) {
      if (!others.empty()) others += " | ";
      others += command->name;
      continue;
    }
    text += SynopsisLines(*command, lead);
    lead = "       ";
  }
  text += std::string(lead) + "torvalin-cli " + others + "\n\n";
  for (const Command* command : kCommands) {
    if (command->summary.empty()) continue;
    text += Padded(std::string(command->name), kSummaryColumn) +
            Indented(command->summary, kSummaryColumn) + '\n';
  }
  text += '\n';
  for (const Command* command : kCommands) {
    if (command->own_options.empty()) continue;
    text += OptionLines(command->own_options) + '\n';
  }
  text += kSettingsNote;
  text += kExitStatusNote;
  return text;
}

std::string CommandUsageText(const Command& command) {
  std::string text = SynopsisLines(command, "Usage: ");
  text += '\n' + std::string(command.summary) + "\n\n";
  text += OptionLines(command.options) + '\n';
  text += kSettingsNote;
  return text;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err) {
  try {
    const CommandLine line = ParseCommandLine(args);
    const int status = line.command->run(line, out, err);
    // A full disk or a closed pipe fails the writes without a word: only
    // the stream's state tells, once what it holds has been flushed.
    if (!out.flush() && status == kExitSuccess) {
      throw EWriteError("Stream write error");
    }
    return status;
  } catch (const UsageError& error) {
    err << "torvalin-cli: " << error.what() << '\n' << HelpHint(args);
    return kExitUsage;
  } catch (const std::exception& failure) {
    // Whatever fails outside a run, such as finding the settings file or
    // memory running out, reaches the user as a run's failure does.
    err << FailureTextNamingFile(failure) << '\n';
    return kExitRunFailed;
  }
}

}  // namespace torvalin::cli
