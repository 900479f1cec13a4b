// A process killed at any moment of a save leaves the CSV file, and the
// settings file, either wholly as they were or wholly as the save meant
// them: a child saves again and again and is killed with SIGKILL at a
// random moment, a few hundred times.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "settings/ini_document.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "support/temp_folder.h"
#include "table/csv_file.h"
#include "table/csv_table.h"

namespace torvalin {
namespace {

using Clock = std::chrono::steady_clock;
using testing::TempFolder;

constexpr int kTrials = 250;
// The trials stop early once this much time has gone (a slow disk), as
// long as enough of them have run to mean something.
constexpr auto kTimeBudget = std::chrono::seconds(60);
constexpr int kMinimumTrials = 50;

// A child process that runs |save| over and over until it is killed.
class SavingChild {
 public:
  explicit SavingChild(const std::function<void()>& save) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::close(ready[0]);
      const char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
      try {
        for (;;) save();
      } catch (...) {
        ::_exit(3);  // a failed save: the parent sees the exit
      }
    }
    ::close(ready[1]);
    char byte;
    // Waits until the child runs, so the kill lands in its saving.
    if (::read(ready[0], &byte, 1) != 1) byte = 0;
    ::close(ready[0]);
  }

  // Kills the child with SIGKILL; true when it was still saving then.
  bool Kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
};

struct TrialResult {
  int trials = 0;
  int killed_while_writing = 0;  // a temporary file was left over
  std::set<std::string> contents_seen;
};

// Runs kill trials of |save| on the file |name| in |folder|: after each,
// the file must hold one of |allowed|. Leftover temporary files (a kill
// between creating the new file and putting it in place) are counted and
// removed.
TrialResult KillTrials(const TempFolder& folder, const std::string& name,
                       const std::function<void()>& save,
                       const std::set<std::string>& allowed) {
  // How long one save takes here, so the kills spread over whole saves.
  const auto start = Clock::now();
  for (int i = 0; i < 3; ++i) save();
  const auto save_time = (Clock::now() - start) / 3;

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long long> pick(
      0, std::chrono::duration_cast<std::chrono::microseconds>(save_time * 3)
             .count());
  TrialResult result;
  const auto begin = Clock::now();
  for (int trial = 0; trial < kTrials; ++trial) {
    if (Clock::now() - begin > kTimeBudget && trial >= kMinimumTrials) break;
    SavingChild child(save);
    std::this_thread::sleep_for(std::chrono::microseconds(pick(random)));
    EXPECT_TRUE(child.Kill()) << "the child stopped saving by itself";
    ++result.trials;

    const std::string content = testing::ReadBytes(folder.Path(name));
    if (allowed.count(content) == 0) {
      ADD_FAILURE() << "trial " << trial << ": the file holds "
                    << content.size() << " bytes that no save wrote";
      return result;
    }
    result.contents_seen.insert(content);
    for (const std::string& entry : folder.Entries()) {
      if (entry == name) continue;
      // Only a save's own temporary file may be left beside the file.
      EXPECT_EQ(entry.rfind("." + name + ".tmp", 0), 0u) << entry;
      std::filesystem::remove(folder.Path(entry));
      ++result.killed_while_writing;
    }
  }
  return result;
}

// Twenty years of rows: a table some 300 KB long.
CsvTable LargeTable(int variant) {
  CsvTable table;
  table.AppendLine("Date;Value");
  for (int i = 0; i < 7300; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2004 + i / 365,
                  1 + (i / 28) % 12, 1 + i % 28);
    table.AppendRow(date, 1000.0L + i * 0.37L + variant, ",");
  }
  return table;
}

TEST(CrashSafetyTest, KilledCsvSaveLeavesTheOldOrTheNewFileWhole) {
  TempFolder folder;
  const std::string path = folder.Path("Values.csv");
  const CsvTable old_table = LargeTable(0);
  const CsvTable new_table = LargeTable(1);
  SaveCSV(old_table, path);

  const TrialResult result = KillTrials(folder, "Values.csv",
                                        [&] {
                                          SaveCSV(new_table, path);
                                          SaveCSV(old_table, path);
                                        },
                                        {old_table.Text(), new_table.Text()});

  EXPECT_GE(result.trials, kMinimumTrials);
  // Both contents were found after kills, and some kills fell into the
  // writing itself: the trials did cover the whole save.
  EXPECT_EQ(result.contents_seen.size(), 2u);
  EXPECT_GT(result.killed_while_writing, 0);
  // The file still loads as a whole table.
  CsvTable loaded;
  LoadCSV(loaded, path);
  EXPECT_TRUE(loaded.lines() == old_table.lines() ||
              loaded.lines() == new_table.lines());
}

TEST(CrashSafetyTest, KilledSettingsWriteLeavesEachKeyWrittenWholeOrNotAtAll) {
  TempFolder folder;
  const std::string path = folder.Path("config.ini");
  // Other sections and a long comment that the writes must carry along.
  std::string initial = "; Torvalin settings\r\n[Window]\r\nLeft=10\r\n\r\n";
  for (int i = 0; i < 1500; ++i) {
    initial += "; note " + std::to_string(i) + " of the meter's history\r\n";
  }
  initial += "[MAIN]\r\nCountLogfiles=7\r\n\r\n[Other]\r\nURL=elsewhere\r\n";
  testing::WriteBytes(path, initial);

  RunSettings first;
  first.url = "http://192.168.178.40/fileserver/log/message/";
  first.day_count = "30";
  first.download_folder = "/home/user/Gas/";
  first.csv_file = "/home/user/Gas/Values.csv";
  RunSettings second;
  second.url = "http://10.0.0.7/fileserver/log/message/";
  second.day_count = "365";
  second.download_folder = "/srv/gas/logs/";
  second.csv_file = "/srv/gas/Values.csv";

  TIniFile ini(path);
  // The first store adds the keys; from then on each write replaces one
  // value. A kill may land anywhere in a run of writes, and the next child
  // starts again with the first settings, so any key may hold either
  // value: the file must be one of those 16 combinations.
  WriteINI(ini, first);
  std::set<std::string> allowed;
  const std::string base = testing::ReadBytes(path);
  for (unsigned mix = 0; mix < 16; ++mix) {
    std::string state = base;
    for (size_t k = 0; k < kSettingKeys.size(); ++k) {
      const RunSettings& settings = (mix >> k) & 1 ? second : first;
      state = WithIniValue(state, kSettingsSection, kSettingKeys[k].key,
                           settings.*kSettingKeys[k].text);
    }
    allowed.insert(state);
  }

  const TrialResult result = KillTrials(
      folder, "config.ini",
      [&] {
        WriteINI(ini, first);
        WriteINI(ini, second);
      },
      allowed);

  EXPECT_GE(result.trials, kMinimumTrials);
  EXPECT_GT(result.contents_seen.size(), 1u);
  EXPECT_GT(result.killed_while_writing, 0);
  // Whatever state the file is in, the other sections are still there.
  const std::string content = testing::ReadBytes(path);
  EXPECT_EQ(FindIniValue(content, "Other", "URL"), "elsewhere");
  EXPECT_EQ(FindIniValue(content, "Window", "Left"), "10");
}

}  // namespace
}  // namespace torvalin
