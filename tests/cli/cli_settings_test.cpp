// torvalin-cli taking its settings from "config.ini" beside its executable
// or from --config, with the URL pointing at a loopback server.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "meter_server.h"
#include "run_process.h"

namespace torvalin {
namespace {

namespace fs = std::filesystem;
using testing::MeterServer;
using testing::ProcessResult;
using testing::RunProcess;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class CliSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) /
            ("torvalin-cli-settings-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "elsewhere");
    // A copy of the program in a folder of its own, so "config.ini" beside
    // it is this test's.
    cli_ = root_ / "bin" / "torvalin-cli";
    fs::copy_file(TORVALIN_CLI_PATH, cli_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Ini(const std::string& days) const {
    return "[MAIN]\r\nURL=" + server_.FolderUrl() +
           "\r\nCountLogfiles=" + days +
           "\r\nLog=" + (root_ / "logs").string() +
           "/\r\nCsvFile=" + (root_ / "Values.csv").string() + "\r\n";
  }

  fs::path root_;
  fs::path cli_;
  MeterServer server_;
};

TEST_F(CliSettingsTest, CollectWithoutOptionsUsesConfigBesideTheProgram) {
  const std::string ini = Ini("2");
  WriteFile(root_ / "bin" / "config.ini", ini);
  // A config.ini in the working folder plays no part.
  WriteFile(root_ / "elsewhere" / "config.ini", "[MAIN]\r\nURL=ftp://x/\r\n");

  ProcessResult result =
      RunProcess(cli_.string(), {"collect"}, (root_ / "elsewhere").string());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(server_.targets().size(), 2u);
  EXPECT_EQ(ReadFile(root_ / "Values.csv"), result.out);
  EXPECT_EQ(ReadFile(root_ / "bin" / "config.ini"), ini)
      << "the command line never writes the settings file";
}

TEST_F(CliSettingsTest, OptionsWinOverTheFile) {
  WriteFile(root_ / "bin" / "config.ini", Ini("abc"));
  ProcessResult result = RunProcess(cli_.string(), {"collect", "--days", "1"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(server_.targets().size(), 1u);
}

TEST_F(CliSettingsTest, ConfigOptionNamesAnotherFile) {
  WriteFile(root_ / "bin" / "config.ini", Ini("abc"));
  WriteFile(root_ / "other.ini", Ini("3"));
  ProcessResult result = RunProcess(
      cli_.string(), {"collect", "--config", (root_ / "other.ini").string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(server_.targets().size(), 3u);

  // A count from the file goes through the same strict conversion.
  ProcessResult failed = RunProcess(cli_.string(), {"collect"});
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.err, "'abc' is not a valid integer value.\n");
}

TEST_F(CliSettingsTest, SettingsCommandTellsWhereEachValueComesFrom) {
  WriteFile(root_ / "bin" / "config.ini",
            "; written by hand\r\n[main]\r\nurl=" + server_.FolderUrl() +
                "\r\nCountLogfiles=\r\n");
  ProcessResult result =
      RunProcess(cli_.string(), {"settings", "--csv", "/data/gas.csv"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string expected_head =
      "settings file: " + (root_ / "bin" / "config.ini").string() + "\n" +
      "URL=" + server_.FolderUrl() + "  (file)\n" + "CountLogfiles=  (file)\n";
  EXPECT_EQ(result.out.substr(0, expected_head.size()), expected_head);
  EXPECT_NE(result.out.find("\nLog="), std::string::npos);
  EXPECT_NE(result.out.find("/Gas/  (default)\n"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("\nCsvFile=/data/gas.csv  (option)\n"),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(server_.targets().empty());
}

TEST_F(CliSettingsTest, MissingFileGivesDefaultsAndIsNotCreated) {
  ProcessResult result = RunProcess(cli_.string(), {"settings"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("CountLogfiles=30  (default)\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "bin" / "config.ini"));
}

}  // namespace
}  // namespace torvalin
