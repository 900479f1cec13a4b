// The commands run in this process through RunCommandLine, with streams of
// the test's own in place of stdout and stderr.
#include "cli/commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <new>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure_text.h"
#include "support/temp_folder.h"

namespace torvalin::cli {
namespace {

using testing::TempFolder;

// |parts| one after the other. Built by appending: GCC 12 misreads
// "literal" + std::string at -O3 as an overlapping copy (-Wrestrict).
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) joined += part;
  return joined;
}

// An output that cannot be written: every write throws |fail|'s failure.
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(std::function<void()> fail) : fail_(std::move(fail)) {}

 protected:
  int_type overflow(int_type) override {
    fail_();
    return traits_type::eof();
  }

 private:
  std::function<void()> fail_;
};

// A failure that no command catches itself still ends as a message and
// exit 1, never as an abort.
TEST(CommandsTest, AnyFailureIsItsMessageAndExitOne) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::string message;
  };
  const Case cases[] = {
      {"a failure of its own",
       [] { throw std::runtime_error("The disk is full"); },
       "The disk is full.\n"},
      {"memory running out", [] { throw std::bad_alloc(); },
       FailureText(std::bad_alloc()) + "\n"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FailingBuffer buffer(c.fail);
    std::ostream out(&buffer);
    out.exceptions(std::ios::badbit);
    std::ostringstream err;
    EXPECT_EQ(RunCommandLine({"settings", "--config", folder.Path("none.ini")},
                             out, err),
              kExitRunFailed);
    EXPECT_EQ(err.str(), c.message);
  }
}

// An output that takes nothing, as a full disk or a closed pipe does: the
// writes fail without a word, leaving only the stream's state to tell.
class RefusingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  int sync() override { return -1; }
};

TEST(CommandsTest, OutputThatCannotBeWrittenIsExitOne) {
  TempFolder folder;
  const std::vector<std::string> command_lines[] = {
      {"settings", "--config", folder.Path("none.ini")},
      {"--version"},
      {"help"},
  };
  for (const std::vector<std::string>& args : command_lines) {
    SCOPED_TRACE(args[0]);
    RefusingBuffer buffer;
    std::ostream out(&buffer);
    std::ostringstream err;
    EXPECT_EQ(RunCommandLine(args, out, err), kExitRunFailed);
    EXPECT_EQ(err.str(), "Stream write error.\n");
  }
}

TEST(CommandsTest, CommandsPrintToTheStreamsTheyAreGiven) {
  TempFolder folder;
  const std::string ini = folder.Path("none.ini");
  std::ostringstream out, err;
  EXPECT_EQ(RunCommandLine({"settings", "--config", ini, "--url", "http://h/"},
                           out, err),
            kExitSuccess);
  EXPECT_EQ(out.str().substr(0, out.str().find("CountLogfiles=")),
            "settings file: " + ini +
                "  (given by --config)\nURL=http://h/  (option)\n");
  EXPECT_EQ(err.str(), "");

  std::ostringstream version_out, version_err;
  EXPECT_EQ(RunCommandLine({"-V"}, version_out, version_err), kExitSuccess);
  EXPECT_EQ(version_out.str(), "torvalin-cli " TORVALIN_VERSION "\n");

  std::ostringstream help_out, help_err;
  EXPECT_EQ(RunCommandLine({"help"}, help_out, help_err), kExitSuccess);
  EXPECT_EQ(help_out.str(), UsageText());
  EXPECT_EQ(help_err.str(), "");
}

TEST(CommandsTest, AnOptionTheCommandDoesNotTakeIsBadUsage) {
  std::ostringstream out, err;
  EXPECT_EQ(RunCommandLine({"settings", "--quiet"}, out, err), kExitUsage);
  EXPECT_EQ(err.str(),
            "torvalin-cli: unknown option '--quiet' for settings\n"
            "Try 'torvalin-cli settings --help'.\n");
  EXPECT_EQ(out.str(), "");
}

// The usage text shows every command of the table with what it does, and
// every option a command takes with its help.
TEST(CommandsTest, UsageTextShowsTheWholeTable) {
  const std::string usage = UsageText();
  EXPECT_EQ(usage.rfind("Usage: torvalin-cli collect [--url URL]", 0), 0u);
  EXPECT_NE(usage.find("\n       torvalin-cli --help | --version\n"),
            std::string::npos);
  for (const Command* command : Commands()) {
    SCOPED_TRACE(command->name);
    if (command->summary.empty()) continue;
    EXPECT_NE(usage.find(Joined({" torvalin-cli ", command->name, " ["})),
              std::string::npos);
    EXPECT_NE(usage.find(Joined({"\n", command->name, "  "})),
              std::string::npos);
    for (const Option* option : command->options) {
      EXPECT_NE(usage.find(Joined({"\n  ", option->name, " "})),
                std::string::npos)
          << option->name;
      // The help never runs into a long option's head.
      std::string head = Joined({"\n  ", option->name});
      if (!option->value.empty()) head += Joined({" ", option->value});
      const std::size_t after = usage.find(head) + head.size();
      EXPECT_TRUE(usage.compare(after, 2, "  ") == 0 || usage[after] == '\n')
          << head;
    }
  }
}

// "COMMAND --help" shows the command's synopsis, what it does and every
// option it takes, and nothing of the other commands.
TEST(CommandsTest, ACommandsHelpShowsItsOwnUsageOnly) {
  for (const Command* command : Commands()) {
    if (command->summary.empty()) continue;
    SCOPED_TRACE(command->name);
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine({std::string(command->name), "--help"}, out, err),
              kExitSuccess);
    const std::string help = out.str();
    EXPECT_EQ(help, CommandUsageText(*command));
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(
        help.rfind(Joined({"Usage: torvalin-cli ", command->name, " "}), 0),
        0u);
    EXPECT_NE(help.find(Joined({"\n\n", command->summary, "\n\n"})),
              std::string::npos);
    for (const Command* other : Commands()) {
      if (other == command || other->summary.empty()) continue;
      EXPECT_EQ(help.find(Joined({"torvalin-cli ", other->name, " "})),
                std::string::npos)
          << other->name;
      for (const Option* option : other->options) {
        const bool taken = command->Takes(*option);
        EXPECT_EQ(
            help.find(Joined({"\n  ", option->name, " "})) != std::string::npos,
            taken)
            << option->name;
      }
    }
  }
}

// The synopses are made from the commands' declarations: each joint of
// their pieces and the words a value is one of show, and a line is broken
// before a piece that would take it past 72 columns.
TEST(CommandsTest, SynopsesShowHowTheirPiecesJoin) {
  const std::string usage = UsageText();
  for (const char* piece : {
           "torvalin-cli settings [--config FILE] [OPTIONS]\n",
           " [--logs | --readings FILE [--date-format F]]\n",
           " [--by day|week|month|year|bill] [--from DATE]\n",
           " [--format table|csv|json] [--chart FILE]\n",
           "[--events FILE]\n                          | serve --new-token "
           "[--config FILE]\n",
       }) {
    EXPECT_NE(usage.find(piece), std::string::npos) << piece;
  }
  const std::string synopses = usage.substr(0, usage.find("\n\n"));
  std::size_t start = 0;
  for (std::size_t end; (end = synopses.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LE(end - start, 72u) << synopses.substr(start, end - start);
  }
}

}  // namespace
}  // namespace torvalin::cli
