// The settings file's mistakes, through the real torvalin-cli: a section
// or key no command reads is a warning with the nearest known name, from
// every command that reads the file; a value the command using it would
// refuse is told by `settings` in that command's words, with exit 1.
#include <gtest/gtest.h>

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

// Holds one folder for the whole test, with a CSV file that stays and a config.ini that Run writes
// anew for each case. The helpers build the expected messages from the same paths that the program
// is given, so the texts can be compared in full although the folder's name isn't fixed.
class SettingsCheckTest : public ::testing::Test {
 protected:
  // The run's files in the test's folder, so that nothing of the user's
  // own plays a part; |more| follows.
  std::string Config(const std::string& more) const {
    return "[MAIN]\nCsvFile=" + csv_ + "\nLog=" + folder_.Path("logs/") + "\n" +
           more;
  }

  // Takes |args| by value because it adds to them. The first must be the command's name, so the
  // list can't be empty.
  ProcessResult Run(std::vector<std::string> args,
                    const std::string& content) const {
    folder_.Write("config.ini", content);
    // The option goes right behind the command: "report --format csv" becomes "report --config
    // PATH --format csv".
    args.insert(args.begin() + 1, {"--config", config_});
    // RunProcess waits without a time limit, so a case must let its command end by itself. Both
    // serve cases expect a refusal at the start for that reason.
    return RunProcess(TORVALIN_CLI_PATH, args, folder_.path());
  }

  // "KEY in section [SECTION] of CONFIG", as a message names a key.
  std::string Key(const std::string& key, const std::string& section) const {
    // Key("Price", "REPORT") gives "Price in section [REPORT] of " and then the full path of
    // config.ini.
    return key + " in section [" + section + "] of " + config_;
  }

  // |line| counts from 1 through the whole file, not from the start of |more|. |what| brings the
  // word "section" or "key" itself, and any hint after it. The newline at the end lets further
  // messages be appended, as the last case does.
  std::string Warning(int line, const std::string& what) const {
    return "warning: " + config_ + " line " + std::to_string(line) +
           ": unknown " + what + "\n";
  }

  // Must stay the first member: members are initialised in the order of their declaration, and
  // both paths below are made with this folder.
  TempFolder folder_;
  const std::string config_ = folder_.Path("config.ini");
  const std::string csv_ = folder_.Write(
      "Values.csv", "Date;Value\r\n2024-03-01;10\r\n2024-03-02;12\r\n");
};

// Compares the whole of standard error and the exit code, but not standard output. A warning alone
// leaves the code at kExitSuccess. A wrong value gives kExitRunFailed under settings, yet
// kExitUsage when serve or publish refuses it, which is why some contents appear twice or three
// times with different commands. The message may differ too: publish adds its "Try" line after a
// bad hub address, but not after a bad broker.
TEST_F(SettingsCheckTest, EachMistakeIsToldInTheWordsOfTheCommandThatUsesIt) {
  // A plain file that one case below names as its download folder, "file/", to be told that it is
  // no folder.
  folder_.Write("file", "");
  // The header is row 1, so the bad date stands in row 2, first field, which the expected message
  // gives as ":2:1:". The file has to exist before the table is built, since its path goes into
  // both a content and a message.
  const std::string tariffs =
      folder_.Write("Prices.csv", "From;Price\r\nsoon;0.1\r\n");
  // The table fills these fields by position, so their order has to match the rows.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // The complete config.ini. Most rows get it from Config; those that need a key above [MAIN],
    // or another CsvFile or Log, write the lines themselves.
    std::string content;
    // All of standard error, to the last newline; empty means that the run must print nothing
    // there.
    std::string err;
    int status;
  };
  const Case cases[] = {
      {"all is well", {"settings"}, Config(""), "", kExitSuccess},
      {"a mistyped section",
       {"settings"},
       Config("[COLECT]\nStaleAfter=3\n"),
       Warning(4, "section [COLECT]; did you mean '[COLLECT]'?"),
       kExitSuccess},
      {"a section of no one's, and its keys",
       {"settings"},
       Config("[Window]\nLeft=10\nTop=20\n"),
       Warning(4, "section [Window]"),
       kExitSuccess},
      {"a mistyped key",
       {"settings"},
       Config("[serve]\nColectAt=06:00\n"),
       Warning(5, "key ColectAt in section [SERVE]; did you mean 'CollectAt'?"),
       kExitSuccess},
      {"a key under another section's header",
       {"settings"},
       Config("[REPORT]\nStaleAfter=3\n"),
       Warning(5,
               "key StaleAfter in section [REPORT]; did you mean "
               "'[COLLECT] StaleAfter'?"),
       kExitSuccess},
      {"a key above every header",
       {"settings"},
       "URL=http://127.0.0.1:1/\n" + Config(""),
       Warning(1, "key URL outside any section; did you mean '[MAIN] URL'?"),
       kExitSuccess},
      {"a mistyped section warned by report as well",
       {"report", "--format", "csv"},
       Config("[COLECT]\nStaleAfter=3\n"),
       Warning(4, "section [COLECT]; did you mean '[COLLECT]'?"),
       kExitSuccess},
      {"a time without its leading zero",
       {"settings"},
       Config("[SERVE]\nCollectAt=6:00\n"),
       "torvalin-cli: " + Key("CollectAt", "SERVE") +
           " needs a time HH:MM, not '6:00'\n",
       kExitRunFailed},
      {"the same time refused by serve",
       {"serve", "--listen", "127.0.0.1:0"},
       Config("[SERVE]\nCollectAt=6:00\n"),
       "torvalin-cli: " + Key("CollectAt", "SERVE") +
           " needs a time HH:MM, not '6:00'\n",
       kExitUsage},
      {"a hub address of another scheme",
       {"settings"},
       Config("[HOMEASSISTANT]\nURL=ftp://homeassistant.local\n"),
       "torvalin-cli: " + Key("URL", "HOMEASSISTANT") +
           " names 'ftp://homeassistant.local', which is no Home Assistant "
           "address: it is http://HOST:PORT, https://, ws:// or wss://, such "
           "as http://homeassistant.local:8123\n",
       kExitRunFailed},
      {"the same address refused by publish",
       {"publish"},
       Config("[HOMEASSISTANT]\nURL=ftp://homeassistant.local\n"),
       "torvalin-cli: " + Key("URL", "HOMEASSISTANT") +
           " names 'ftp://homeassistant.local', which is no Home Assistant "
           "address: it is http://HOST:PORT, https://, ws:// or wss://, such "
           "as http://homeassistant.local:8123\nTry 'torvalin-cli publish "
           "--help'.\n",
       kExitUsage},
      {"a statistics name with a dash",
       {"settings"},
       Config("[HOMEASSISTANT]\nName=gas-meter\n"),
       "torvalin-cli: " + Key("Name", "HOMEASSISTANT") +
           " names 'gas-meter', which holds more than letters, digits and _, "
           "as the hub's statistic ids do\n",
       kExitRunFailed},
      {"nowhere to publish to",
       {"publish"},
       Config(""),
       "torvalin-cli: nothing to publish to: set URL in section "
       "[HOMEASSISTANT] of " +
           config_ +
           " or give --home-assistant URL for Home Assistant's "
           "statistics, or set Broker in section [MQTT] for its live "
           "sensors\nTry 'torvalin-cli publish --help'.\n",
       kExitUsage},
      {"a language the page does not speak",
       {"settings"},
       Config("[SERVE]\nLanguage=fr\n"),
       "torvalin-cli: " + Key("Language", "SERVE") +
           " needs en, de or nl, not 'fr'\n",
       kExitRunFailed},
      {"a broker of another scheme",
       {"settings"},
       Config("[MQTT]\nBroker=tcp://hub.local:1883\n"),
       "torvalin-cli: " + Key("Broker", "MQTT") +
           " names 'tcp://hub.local:1883', which is not mqtt://HOST:PORT or "
           "mqtts://HOST:PORT\n",
       kExitRunFailed},
      {"the same broker refused by publish",
       {"publish"},
       Config("[MQTT]\nBroker=tcp://hub.local:1883\n"),
       "torvalin-cli: " + Key("Broker", "MQTT") +
           " names 'tcp://hub.local:1883', which is not mqtt://HOST:PORT or "
           "mqtts://HOST:PORT\n",
       kExitUsage},
      {"and by serve",
       {"serve", "--listen", "127.0.0.1:0"},
       Config("[MQTT]\nBroker=tcp://hub.local:1883\n"),
       "torvalin-cli: " + Key("Broker", "MQTT") +
           " names 'tcp://hub.local:1883', which is not mqtt://HOST:PORT or "
           "mqtts://HOST:PORT\n",
       kExitUsage},
      {"a topic with a wildcard",
       {"settings"},
       Config("[MQTT]\nBroker=mqtt://hub.local\nTopic=home/#\n"),
       "torvalin-cli: " + Key("Topic", "MQTT") +
           " names 'home/#', which is no topic: no + or #, no / at either "
           "end\n",
       kExitRunFailed},
      {"a CA file that is not there",
       {"settings"},
       Config("[MQTT]\nBroker=mqtt://hub.local\nCAFile=" +
              folder_.Path("none.crt") + "\n"),
       "torvalin-cli: " + Key("CAFile", "MQTT") + " names '" +
           folder_.Path("none.crt") + "', which is not there\n",
       kExitRunFailed},
      {"a billing start on a leap day",
       {"settings"},
       Config("[REPORT]\nBillingStart=02-29\n"),
       "torvalin-cli: " + Key("BillingStart", "REPORT") +
           " needs a day MM-DD other than 02-29, not '02-29'\n",
       kExitRunFailed},
      {"a heating limit in words",
       {"settings"},
       Config("[REPORT]\nHeatingLimit=warm\n"),
       "torvalin-cli: " + Key("HeatingLimit", "REPORT") +
           " needs a number of degrees, not 'warm'\n",
       kExitRunFailed},
      {"an age of no days",
       {"settings"},
       Config("[COLLECT]\nStaleAfter=0\n"),
       "torvalin-cli: " + Key("StaleAfter", "COLLECT") +
           " needs a whole number of days from 1 on, not '0'\n",
       kExitRunFailed},
      {"a day count in words",
       {"settings"},
       Config("CountLogfiles=thirty\n"),
       "torvalin-cli: " + Key("CountLogfiles", "MAIN") +
           " needs a whole number of days, not 'thirty'\n",
       kExitRunFailed},
      {"a CSV file whose folder is not there",
       {"settings"},
       "[MAIN]\nCsvFile=" + folder_.Path("none/Values.csv") + "\n",
       "torvalin-cli: " + Key("CsvFile", "MAIN") + ": " +
           folder_.Path("none/Values.csv") +
           ": The specified path was not found.\n",
       kExitRunFailed},
      {"a CSV file in the download folder, which the run makes",
       {"settings"},
       "[MAIN]\nCsvFile=" + folder_.Path("new/Values.csv") +
           "\nLog=" + folder_.Path("new/") + "\n",
       "",
       kExitSuccess},
      {"a download folder that is a file",
       {"settings"},
       "[MAIN]\nCsvFile=" + csv_ + "\nLog=" + folder_.Path("file/") + "\n",
       "torvalin-cli: " + Key("Log", "MAIN") + " names '" +
           folder_.Path("file/") + "', but " + folder_.Path("file") +
           " is a file, not a folder\n",
       kExitRunFailed},
      {"a tariffs' file with a bad row",
       {"settings"},
       Config("[REPORT]\nTariffs=" + tariffs + "\n"),
       "torvalin-cli: " + Key("Tariffs", "REPORT") + ": " + tariffs +
           ":2:1: 'soon' is not a date\n",
       kExitRunFailed},
      {"a temperatures' file that is not there, given as an option",
       {"settings", "--temperatures", folder_.Path("nope.csv")},
       Config(""),
       "torvalin-cli: option --temperatures: " + folder_.Path("nope.csv") +
           ": The specified file was not found.\n",
       kExitRunFailed},
      {"a warning and two wrong values, each on its line",
       {"settings"},
       Config("[REPORT]\nPrice=cheap\nPrise=1\n[SERVE]\nCollectAt=25:00\n"),
       Warning(6, "key Prise in section [REPORT]; did you mean 'Price'?") +
           "torvalin-cli: " + Key("Price", "REPORT") +
           " needs a number of 0 or more, not 'cheap'\n" + "torvalin-cli: " +
           Key("CollectAt", "SERVE") + " needs a time HH:MM, not '25:00'\n",
       kExitRunFailed},
  };
  // The cases run one after another in the same folder, so a file that one of them leaves there is
  // seen by those after it; only config.ini is sure to be replaced.
  for (const Case& c : cases) {
    // Adds the case's name to a failure inside this pass, as the line number alone would be the
    // same for every row.
    SCOPED_TRACE(c.name);
    const ProcessResult result = Run(c.args, c.content);
    // EXPECT rather than ASSERT, so that after a wrong text the exit code is still compared and
    // the remaining cases still run.
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.exit_code, c.status);
  }
}

}  // namespace
}  // namespace torvalin::cli
