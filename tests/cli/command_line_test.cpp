#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace torvalin::cli {
namespace {

using Command = CommandLine::Command;

TEST(CommandLineTest, TakesTheFourTextsAsTheyStand) {
  CommandLine line =
      ParseCommandLine({"collect", "--url", " http://h/ ", "--days= 30",
                        "--dir", "", "--csv=a=b.csv", "--quiet"});
  EXPECT_EQ(line.command, Command::kCollect);
  EXPECT_EQ(line.url, " http://h/ ");
  EXPECT_EQ(line.days, " 30");
  EXPECT_EQ(line.dir, "");
  EXPECT_EQ(line.csv, "a=b.csv");
  EXPECT_FALSE(line.config.has_value());
  EXPECT_TRUE(line.quiet);
}

TEST(CommandLineTest, OmittedOptionsStayUnset) {
  CommandLine line = ParseCommandLine({"settings", "--config", "x.ini"});
  EXPECT_EQ(line.command, Command::kSettings);
  EXPECT_EQ(line.config, "x.ini");
  EXPECT_FALSE(line.url || line.days || line.dir || line.csv);
  EXPECT_FALSE(line.quiet);
}

TEST(CommandLineTest, HelpAndVersion) {
  EXPECT_EQ(ParseCommandLine({"--help"}).command, Command::kHelp);
  EXPECT_EQ(ParseCommandLine({"collect", "--help"}).command, Command::kHelp);
  EXPECT_EQ(ParseCommandLine({"--version"}).command, Command::kVersion);
}

TEST(CommandLineTest, RefusesBadUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"fetch"},
      {"collect", "--days"},
      {"collect", "--days", "1", "--days", "2"},
      {"collect", "--colour"},
      {"collect", "extra"},
      {"collect", "--urlx=1"},
  };
  for (const auto& args : cases) {
    EXPECT_THROW(ParseCommandLine(args), UsageError)
        << (args.empty() ? "(none)" : args.back());
  }
}

}  // namespace
}  // namespace torvalin::cli
