// The mistakes people make on the command line, through the real
// torvalin-cli: each is told in two lines, the message and where the
// usage is, with the nearest name when one is near, and a file the
// program cannot use is named by its path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace torvalin::cli {
namespace {

using testing::ProcessResult;
using testing::RunProcess;
using testing::TempFolder;

// Ends the messages of the cases where no known command was given; with no command to point to,
// the hint names the general help.
const std::string kHint = "Try 'torvalin-cli --help'.\n";

// Ends the message once the command itself is known, so the hint leads to that command's own
// options: HintFor("report") gives "Try 'torvalin-cli report --help'." and a line end.
std::string HintFor(const std::string& command) {
  return "Try 'torvalin-cli " + command + " --help'.\n";
}

TEST(UsageErrorsTest, EachMistakeIsItsMessageAndWhereTheUsageIs) {
  TempFolder folder;
  // No settings file: nothing of the user's own plays a part.
  const std::string config = folder.Path("none.ini");
  // A well-formed CSV, so that the chart case can fail only for the name of its chart and not for
  // a file that is missing.
  const std::string csv = folder.Write(
      "Values.csv", "Date;Value\r\n2024-03-01;10\r\n2024-03-02;12\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // The whole of the error output, compared byte for byte: one more line, or a lost line end,
    // fails the case.
    std::string err;
  };
  // The message quotes the argument as typed, while the nearest name is sought without the value:
  // '--form=2024-01-01' is quoted whole but answered with '--from'. An option that belongs to
  // another command gets no suggestion; the message says which command refuses it, as with '--url'
  // for report.
  const Case cases[] = {
      {"no command", {}, "torvalin-cli: no command given\n" + kHint},
      {"a command mistyped",
       {"colect"},
       "torvalin-cli: unknown command 'colect'; did you mean 'collect'?\n" +
           kHint},
      {"a command without a dash",
       {"version"},
       "torvalin-cli: unknown command 'version'; did you mean "
       "'--version'?\n" +
           kHint},
      {"a command far from any",
       {"fetch"},
       "torvalin-cli: unknown command 'fetch'\n" + kHint},
      {"an option with two letters swapped",
       {"collect", "--config", config, "--dyas", "3"},
       "torvalin-cli: unknown option '--dyas'; did you mean '--days'?\n" +
           HintFor("collect")},
      {"an option mistyped with its value",
       {"report", "--config", config, "--form=2024-01-01"},
       "torvalin-cli: unknown option '--form=2024-01-01'; did you mean "
       "'--from'?\n" +
           HintFor("report")},
      {"an option without its dashes",
       {"collect", "--config", config, "days", "3"},
       "torvalin-cli: unknown option 'days'; did you mean '--days'?\n" +
           HintFor("collect")},
      {"an option far from any",
       {"collect", "--config", config, "--colour"},
       "torvalin-cli: unknown option '--colour'\n" + HintFor("collect")},
      {"another command's option",
       {"report", "--config", config, "--url", "http://h/"},
       "torvalin-cli: unknown option '--url' for report\n" + HintFor("report")},
      {"a day count that is no number",
       {"collect", "--config", config, "--days", "abc"},
       "torvalin-cli: option --days needs a whole number of days, not "
       "'abc'\n" +
           HintFor("collect")},
      {"a day count the server would collect with",
       {"serve", "--config", config, "--listen", "127.0.0.1:0", "--days",
        "1 week"},
       "torvalin-cli: option --days needs a whole number of days, not "
       "'1 week'\n" +
           HintFor("serve")},
      {"a chart that is no SVG",
       {"report", "--config", config, "--csv", csv, "--chart", "use.png"},
       "torvalin-cli: option --chart needs a name ending in .svg (the chart "
       "is SVG), not 'use.png'\n" +
           HintFor("report")},
      {"a value left out",
       {"report", "--config", config, "--by"},
       "torvalin-cli: option --by needs a value\n" + HintFor("report")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result =
        RunProcess(TORVALIN_CLI_PATH, c.args, folder.path());
    // A mistake on the command line has its own exit code, apart from kExitRunFailed, which the
    // next test expects for a file that cannot be read.
    EXPECT_EQ(result.exit_code, kExitUsage);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  // The name is refused before any drawing: a run that wrote the chart and then complained could
  // still pass the checks on exit code and text.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("use.png")));
}

// A file that cannot be read is named by its path, whichever of the
// report's files it is.
TEST(UsageErrorsTest, AFileThatCannotBeReadIsNamedByItsPath) {
  TempFolder folder;
  const std::string config = folder.Path("none.ini");
  const std::string csv = folder.Write(
      "Values.csv", "Date;Value\r\n2024-03-01;10\r\n2024-03-02;12\r\n");
  const std::string missing = folder.Path("nope.csv");
  // The line starts with the path and has no usage hint after it, because the command line itself
  // was well formed.
  const std::string not_found =
      missing + ": The specified file was not found.\n";
  struct Case {
    const char* name;
    // Just what differs between the cases. Each of the last three gives the good CSV as well, so
    // the missing file is the one under test.
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"the CSV file", {"--csv", missing}},
      {"the tariffs", {"--csv", csv, "--tariffs", missing}},
      {"the temperatures", {"--csv", csv, "--temperatures", missing}},
      {"the events", {"--csv", csv, "--events", missing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"report", "--config", config};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProcessResult result = RunProcess(TORVALIN_CLI_PATH, args);
    EXPECT_EQ(result.exit_code, kExitRunFailed);
    EXPECT_EQ(result.err, not_found);
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace torvalin::cli
