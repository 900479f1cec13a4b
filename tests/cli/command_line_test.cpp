/*
 * Checks how a list of arguments becomes a CommandLine, or a UsageError when it can't. The tests
 * call the parser alone, so no command runs and option values are looked at as plain text.
 * Accepted input is judged by the command and the fields of the result, refused input by the exact
 * message. Two small helpers reduce a parse to its command's name or to its error text, so that
 * tables of cases can compare them.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace torvalin::cli {
namespace {

// The parsed line is a temporary that is gone when this returns, so the name's text has to outlive
// it.
std::string_view CommandName(const std::vector<std::string>& args) {
  return ParseCommandLine(args).command->name;
}

// The message of the UsageError that parsing |args| throws.
std::string UsageMessage(const std::vector<std::string>& args) {
  try {
    ParseCommandLine(args);
  } catch (const UsageError& error) {
    return error.what();
  }
  // No expected message equals this text, so arguments that parse by mistake fail the comparison.
  return "(no usage error)";
}

TEST(CommandLineTest, TakesTheFourTextsAsTheyStand) {
  // Both ways to give a value are mixed here. The joined form is cut at its first '=', so
  // "--csv=a=b.csv" yields "a=b.csv", and spaces stay in the value because nothing is trimmed or
  // converted.
  CommandLine line =
      ParseCommandLine({"collect", "--url", " http://h/ ", "--days= 30",
                        "--dir", "", "--csv=a=b.csv", "--quiet"});
  EXPECT_EQ(line.command->name, "collect");
  EXPECT_EQ(line.url, " http://h/ ");
  EXPECT_EQ(line.day_count, " 30");
  // An empty argument is still a value, which differs from an option left out.
  EXPECT_EQ(line.download_folder, "");
  EXPECT_EQ(line.csv, "a=b.csv");
  EXPECT_FALSE(line.config.has_value());
  EXPECT_TRUE(line.quiet);
}

TEST(CommandLineTest, OmittedOptionsStayUnset) {
  CommandLine line = ParseCommandLine({"settings", "--config", "x.ini"});
  EXPECT_EQ(line.command->name, "settings");
  EXPECT_EQ(line.config, "x.ini");
  // These are optionals, so the test is whether they hold a value at all; one given as an empty
  // text would count as set.
  EXPECT_FALSE(line.url || line.day_count || line.download_folder || line.csv);
  EXPECT_FALSE(line.quiet);
}

TEST(CommandLineTest, HelpAndVersion) {
  EXPECT_EQ(CommandName({"--help"}), "--help");
  EXPECT_EQ(CommandName({"-h"}), "--help");
  EXPECT_EQ(CommandName({"help"}), "--help");
  // A request for help wins over the command before it, also after other options as in the next
  // line.
  EXPECT_EQ(CommandName({"collect", "--help"}), "--help");
  EXPECT_EQ(CommandName({"report", "--by", "day", "-h"}), "--help");
  EXPECT_EQ(CommandName({"--version"}), "--version");
  EXPECT_EQ(CommandName({"-V"}), "--version");
}

TEST(CommandLineTest, RefusesBadUsage) {
  // Among them are the empty list, "version" without its dashes (though "help" is accepted so),
  // "--urlx=1", which must not pass as --url by its beginning, and a switch that is given a value.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"fetch"},
      {"version"},
      {"collect", "--days"},
      {"collect", "--days", "1", "--days", "2"},
      {"collect", "--colour"},
      {"collect", "extra"},
      {"collect", "--urlx=1"},
      {"collect", "--quiet=1"},
  };
  for (const auto& args : cases) {
    EXPECT_THROW(ParseCommandLine(args), UsageError)
        << (args.empty() ? "(none)" : args.back());
  }
}

// Every command against every option: each takes its own and names the
// others as unknown to it.
TEST(CommandLineTest, EachCommandTakesItsOwnOptionsOnly) {
  const std::vector<std::string> options = {
      "--url", "--days", "--dir", "--csv",    "--config", "--quiet",  "-q",
      "--by",  "--from", "--to",  "--factor", "--price",  "--format", "--chart",
  };
  struct Case {
    const char* command;
    std::vector<std::string> taken;
  };
  const Case cases[] = {
      {"collect",
       {"--url", "--days", "--dir", "--csv", "--config", "--quiet", "-q"}},
      {"settings", {"--url", "--days", "--dir", "--csv", "--config"}},
      {"report",
       {"--csv", "--config", "--by", "--from", "--to", "--factor", "--price",
        "--format", "--chart"}},
  };
  for (const Case& c : cases) {
    for (const std::string& option : options) {
      SCOPED_TRACE(std::string(c.command) + " " + option);
      std::vector<std::string> args = {c.command, option};
      const bool is_switch = option == "--quiet" || option == "-q";
      // Without a value, an option the command takes would be refused for lacking one. The "x" is
      // neither a number nor a date, yet it parses, since values aren't checked at this stage.
      if (!is_switch) args.push_back("x");
      if (std::find(c.taken.begin(), c.taken.end(), option) != c.taken.end()) {
        const CommandLine line = ParseCommandLine(args);
        EXPECT_EQ(line.command->name, c.command);
      } else {
        // The message ends in "for" and the command because another command does take the option;
        // one that no command takes, such as --colour, is reported without it.
        EXPECT_EQ(UsageMessage(args),
                  "unknown option '" + option + "' for " + c.command);
      }
    }
  }
}

TEST(CommandLineTest, MessagesNameTheFault) {
  EXPECT_EQ(UsageMessage({}), "no command given");
  EXPECT_EQ(UsageMessage({"fetch"}), "unknown command 'fetch'");
  EXPECT_EQ(UsageMessage({"collect", "--colour"}), "unknown option '--colour'");
  EXPECT_EQ(UsageMessage({"settings", "--days"}),
            "option --days needs a value");
  // The two spellings count as the same option.
  EXPECT_EQ(UsageMessage({"report", "--by=day", "--by", "week"}),
            "option --by given twice");
  // The argument is quoted whole, with its value.
  EXPECT_EQ(UsageMessage({"report", "--url=http://h/"}),
            "unknown option '--url=http://h/' for report");
}

// A mistyped name gets the nearest one the command takes, or the nearest
// command, when one is near enough.
TEST(CommandLineTest, SuggestsTheNearestName) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The suggestion is the bare name even where the argument carried a value, as with
  // "--stale-afer=3".
  const Case cases[] = {
      {{"colect"}, "unknown command 'colect'; did you mean 'collect'?"},
      {{"sever"}, "unknown command 'sever'; did you mean 'serve'?"},
      {{"hlep"}, "unknown command 'hlep'; did you mean '--help'?"},
      {{"collect", "--dyas", "3"},
       "unknown option '--dyas'; did you mean '--days'?"},
      {{"collect", "--stale-afer=3"},
       "unknown option '--stale-afer=3'; did you mean '--stale-after'?"},
      {{"report", "--forcast"},
       "unknown option '--forcast'; did you mean '--forecast'?"},
      {{"import", "--reading", "r.csv"},
       "unknown option '--reading'; did you mean '--readings'?"},
      // The nearest of the options the command takes, not of all.
      {{"import", "--dyas", "3"}, "unknown option '--dyas'"},
      {{"collect", "--qiuet"},
       "unknown option '--qiuet'; did you mean '--quiet'?"},
  };
  for (const Case& c : cases) {
    // The whole message is compared, so the case without a near name also proves that nothing is
    // suggested.
    EXPECT_EQ(UsageMessage(c.args), c.message);
  }
}

}  // namespace
}  // namespace torvalin::cli
