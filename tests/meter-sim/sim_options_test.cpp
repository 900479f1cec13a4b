// meter-sim's command line: the options it reads and what it does with a
// temperature file it cannot write.
#include "sim_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/temp_folder.h"

namespace torvalin::meter_sim {
namespace {

// The first row passes no arguments and so fixes the defaults: port 0, 30 days, seed 1 and no
// temperature file. The last row shows that 0 is an accepted number of days, not a request for the
// default 30.
TEST(SimOptionsTest, ReadsEachOption) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::uint16_t port;
    int days;
    std::uint32_t seed;
    std::string temperatures;
  };
  const Case cases[] = {
      {{}, 0, 30, 1, ""},
      {{"--port", "8080", "--days", "400", "--seed", "7"}, 8080, 400, 7, ""},
      {{"--temperatures", "out/Temperatures.csv", "--days", "0"},
       0,
       0,
       1,
       "out/Temperatures.csv"},
  };
  for (const Case& c : cases) {
    bool help = false;
    std::ostringstream errors;
    const std::optional<Options> options =
        ParseArguments(c.arguments, help, errors);
    // This has to be an ASSERT, as the lines below dereference the options. Streaming the errors
    // shows the parser's own complaint when it returns none.
    ASSERT_TRUE(options) << errors.str();
    EXPECT_FALSE(help);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(options->port, c.port);
    EXPECT_EQ(options->days, c.days);
    EXPECT_EQ(options->seed, c.seed);
    EXPECT_EQ(options->temperatures, c.temperatures);
  }
}

// The whole error text is compared, with its program name and final line break. An option without
// a value and one with an empty value get different messages, and 65536 is one above the largest
// port, 65535.
TEST(SimOptionsTest, RefusesBadUsage) {
  struct Case {
    std::vector<std::string_view> arguments;
    const char* error;
  };
  const Case cases[] = {
      {{"--temperatures"}, "meter-sim: missing value after --temperatures\n"},
      {{"--temperatures", ""}, "meter-sim: bad value for --temperatures: \n"},
      {{"--days", "-1"}, "meter-sim: bad value for --days: -1\n"},
      {{"--port", "65536"}, "meter-sim: bad value for --port: 65536\n"},
      {{"--temperature", "T.csv"}, "meter-sim: unknown option --temperature\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    bool help = false;
    std::ostringstream errors;
    EXPECT_FALSE(ParseArguments(c.arguments, help, errors));
    EXPECT_EQ(errors.str(), c.error);
  }
}

TEST(SimOptionsTest, TheUsageNamesTheTemperatureFile) {
  // The built program itself runs here, so the test also covers how it handles the help flag that
  // the tests above merely pass to the parser.
  testing::ProcessResult result =
      testing::RunProcess(TORVALIN_METER_SIM_PATH, {"--help"});
#ifdef _WIN32
  // Its standard output is in text mode there: each line ends in CR LF.
  std::erase(result.out, '\r');
#endif
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, kUsage);
  EXPECT_NE(result.out.find("[--temperatures FILE]"), std::string::npos);
}

// The file is written before the meter listens, so a bad one stops it.
TEST(SimOptionsTest, ATemperatureFileThatCannotBeWrittenEndsTheRun) {
  const testing::TempFolder folder;
  // Nothing creates the folder "missing", so the file cannot be created whatever rights the user
  // has.
  const std::string path = folder.Path("missing/Temperatures.csv");
  const testing::ProcessResult result = testing::RunProcess(
      TORVALIN_METER_SIM_PATH, {"--port", "0", "--temperatures", path});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  // Just the start is compared, because the rest holds the temporary path and the system's own
  // wording.
  EXPECT_TRUE(result.err.starts_with("meter-sim: Cannot create file \""))
      << result.err;
}

}  // namespace
}  // namespace torvalin::meter_sim
