// The command line of torvalin-cli: the command it asks for and the
// options given to it, as typed.
#ifndef TORVALIN_CLI_COMMAND_LINE_H_
#define TORVALIN_CLI_COMMAND_LINE_H_

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace torvalin::cli {

struct Command;

// A command line that does not fit the usage; its message says why.
class UsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  const Command* command = nullptr;  // its row in Commands()
  // For "COMMAND --help": the command whose usage --help shows; nullptr:
  // the whole usage.
  const Command* help_of = nullptr;

  // The run's four texts, exactly as given.
  std::optional<std::string> url;
  std::optional<std::string> day_count;
  std::optional<std::string> download_folder;
  std::optional<std::string> csv;

  std::optional<std::string> config;  // settings file instead of the default
  bool quiet = false;
  std::optional<std::string> stale_after;  // days; checked by collect

  // The report's options, exactly as given; checked by the report.
  std::optional<std::string> by;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> factor;
  std::optional<std::string> price;
  std::optional<std::string> format;
  std::optional<std::string> chart;
  std::optional<std::string> tariffs;
  std::optional<std::string> billing_start;
  std::optional<std::string> temperatures;
  std::optional<std::string> events;
  bool compare = false;
  bool forecast = false;

  // The import's options, exactly as given; checked by the import.
  bool logs = false;
  std::optional<std::string> readings;
  std::optional<std::string> date_format;
  std::optional<std::string> columns;
  std::optional<std::string> decimal;
  bool dry_run = false;

  // The server's options, exactly as given; checked by serve.
  std::optional<std::string> listen;
  std::optional<std::string> token_file;
  bool open = false;
  bool new_token = false;

  // publish's options, exactly as given; checked by publish (its token
  // file and --dry-run are token_file and dry_run).
  std::optional<std::string> home_assistant;
};

// Parses the arguments after the program name; a command takes only the
// options of its row in Commands(). Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace torvalin::cli

#endif  // TORVALIN_CLI_COMMAND_LINE_H_
