// The command line of torvalin-cli: its commands, its options and its
// usage text.
#ifndef TORVALIN_CLI_COMMAND_LINE_H_
#define TORVALIN_CLI_COMMAND_LINE_H_

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace torvalin::cli {

// A command line that does not fit the usage; its message says why.
class UsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  enum class Command { kCollect, kSettings, kReport, kHelp, kVersion };
  Command command = Command::kHelp;

  // The run's four texts, exactly as given.
  std::optional<std::string> url;
  std::optional<std::string> days;
  std::optional<std::string> dir;
  std::optional<std::string> csv;

  std::optional<std::string> config;  // settings file instead of the default
  bool quiet = false;

  // The report's options, exactly as given; checked by the report.
  std::optional<std::string> by;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> factor;
  std::optional<std::string> price;
  std::optional<std::string> format;
  std::optional<std::string> chart;
};

// Parses the arguments after the program name. Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text that --help prints, also shown after a usage error.
std::string UsageText();

}  // namespace torvalin::cli

#endif  // TORVALIN_CLI_COMMAND_LINE_H_
