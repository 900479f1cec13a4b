/*
 * Checks the run settings from their defaults through loading and storing to the choice of the
 * file that holds them. LoadINI and WriteINI are run on real files in a temporary folder, with the
 * bytes on disk compared as well as the values. Failing writes must name the path and leave no new
 * file behind. The tests of the file's place change HOME, XDG_CONFIG_HOME, folder permissions and
 * the working folder, which belong to the whole process, so each test has to set what it depends
 * on.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

using testing::ReadBytes;
using testing::ScopedEnvironment;
using testing::TempFolder;
using testing::WriteBytes;

constexpr char kDefaultUrl[] = "http://192.168.178.50/fileserver/log/message/";

#ifdef _WIN32
// On Windows the defaults are the fixed folder of the Windows program,
// whatever the environment says.
TEST(DefaultSettings, PointAtTheMeterAndTheGasFolderOfTheHomeFolder) {
  for (const char* home : {"C:\\Users\\anna", "/home/anna"}) {
    ScopedEnvironment environment("HOME", home);
    const RunSettings defaults = DefaultSettings();
    EXPECT_EQ(defaults.url, kDefaultUrl);
    EXPECT_EQ(defaults.day_count, "30");
    EXPECT_EQ(defaults.download_folder, "C:\\Temp\\Gas\\") << home;
    EXPECT_EQ(defaults.csv_file, "C:\\Temp\\Gas\\Values.csv") << home;
  }
}
#else
TEST(DefaultSettings, PointAtTheMeterAndTheGasFolderOfTheHomeFolder) {
  // A slash at the end of HOME is not doubled: /home/anna and /home/anna/ both give
  // /home/anna/Gas/, and the root folder gives /Gas/.
  struct Case {
    const char* home;
    std::string download_folder;
  } cases[] = {
      {"/home/anna", "/home/anna/Gas/"},
      {"/home/anna/", "/home/anna/Gas/"},
      {"/", "/Gas/"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment home("HOME", c.home);
    const RunSettings defaults = DefaultSettings();
    EXPECT_EQ(defaults.url, kDefaultUrl);
    EXPECT_EQ(defaults.day_count, "30");
    EXPECT_EQ(defaults.download_folder, c.download_folder) << c.home;
    EXPECT_EQ(defaults.csv_file, c.download_folder + "Values.csv") << c.home;
  }
}

TEST(DefaultSettings, WithoutHomeTakeTheUsersHomeFolder) {
  // With HOME unset the folder depends on the account running the test, so only its shape is
  // checked: a slash in front and /Gas/ at the end.
  ScopedEnvironment home("HOME", nullptr);
  const RunSettings defaults = DefaultSettings();
  // This must be an ASSERT: front() on an empty string is undefined, so the test has to stop here
  // if the text is too short.
  ASSERT_GE(defaults.download_folder.size(), std::string("/Gas/").size());
  EXPECT_EQ(defaults.download_folder.front(), '/');
  EXPECT_TRUE(defaults.download_folder.ends_with("/Gas/"))
      << defaults.download_folder;
  EXPECT_EQ(defaults.csv_file, defaults.download_folder + "Values.csv");
}

#endif

// A stored setting, or nullopt for "the default".
using Expected = std::optional<std::string>;

// One round trip: the file before, the values loaded from it, the settings then stored, and the
// exact bytes afterwards. An expected empty string differs from nullopt: it means the key is there
// with nothing after the equals sign, and the default must not replace it.
struct RoundTripCase {
  const char* name;
  std::optional<std::string> file;  // nullopt: there is no file
  Expected url, day_count, download_folder, csv_file;
  RunSettings to_store;
  std::string file_after;
};

class LoadAndWriteTest : public ::testing::Test {
 protected:
  // Must stay above path_, whose initialiser calls it; members are initialised in the order of
  // their declaration.
  TempFolder folder_;
  std::string path_ = folder_.Path("config.ini");
};

TEST_F(LoadAndWriteTest, LoadsEachKeyWithItsDefaultAndStoresAllFour) {
  const RunSettings kStore = {"http://127.0.0.1:1/", "8", "/data/", "/v.csv"};
  // A key already there is changed in its place and keeps its spelling; missing ones go after the
  // section's last key in the order URL, CountLogfiles, Log, CsvFile. So a file with only
  // CountLogfiles=7 gets 8 on that line, then the three others. In the last case the new keys land
  // before the comment that ends [MAIN], and the URL under [Window] stays untouched. New lines
  // take the line ends of the file, and a new file gets CR LF.
  const RoundTripCase cases[] = {
      {"no file",
       std::nullopt,
       {},
       {},
       {},
       {},
       kStore,
       "[MAIN]\r\nURL=http://127.0.0.1:1/\r\nCountLogfiles=8\r\n"
       "Log=/data/\r\nCsvFile=/v.csv\r\n"},
      {"only CountLogfiles",
       "[MAIN]\nCountLogfiles=7\n",
       {},
       "7",
       {},
       {},
       kStore,
       "[MAIN]\nCountLogfiles=8\nURL=http://127.0.0.1:1/\nLog=/data/\n"
       "CsvFile=/v.csv\n"},
      {"empty values",
       "[MAIN]\r\nURL=\r\nLog=\r\n",
       "",
       {},
       "",
       {},
       {"", "30", "", "/v.csv"},
       "[MAIN]\r\nURL=\r\nLog=\r\nCountLogfiles=30\r\nCsvFile=/v.csv\r\n"},
      {"counts that are no number",
       "[MAIN]\nCountLogfiles=abc\n",
       {},
       "abc",
       {},
       {},
       {"u/", "-5", "l/", "c"},
       "[MAIN]\nCountLogfiles=-5\nURL=u/\nLog=l/\nCsvFile=c\n"},
      {"names in other letter case",
       "[main]\nurl=a/\nCOUNTLOGFILES=3\n",
       "a/",
       "3",
       {},
       {},
       kStore,
       "[main]\nurl=http://127.0.0.1:1/\nCOUNTLOGFILES=8\nLog=/data/\n"
       "CsvFile=/v.csv\n"},
      {"everything else kept",
       "; settings of the gas meter\r\n"
       "\r\n"
       "[Window]\r\n"
       "Left=10\r\n"
       "URL=not this one\r\n"
       "\r\n"
       "[MAIN]\r\n"
       "Comment=Gr\xFCn\r\n"
       "CsvFile=/old.csv\r\n"
       "; end of MAIN\r\n"
       "\r\n"
       "[Other]\r\n"
       "x = 1\r\n",
       {},
       {},
       {},
       "/old.csv",
       kStore,
       "; settings of the gas meter\r\n"
       "\r\n"
       "[Window]\r\n"
       "Left=10\r\n"
       "URL=not this one\r\n"
       "\r\n"
       "[MAIN]\r\n"
       "Comment=Gr\xFCn\r\n"
       "CsvFile=/v.csv\r\n"
       "URL=http://127.0.0.1:1/\r\n"
       "CountLogfiles=8\r\n"
       "Log=/data/\r\n"
       "; end of MAIN\r\n"
       "\r\n"
       "[Other]\r\n"
       "x = 1\r\n"},
  };
  // The default folders depend on the environment, so cells left at nullopt are compared with what
  // this run gives, not with fixed text.
  const RunSettings defaults = DefaultSettings();
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one path, so the last case's file has to go first, or the case without a
    // file would find one.
    std::filesystem::remove(path_);
    if (c.file) WriteBytes(path_, *c.file);
    // One object loads, stores and loads again, so the reload shows that it answers with the new
    // values after a write, while ReadBytes checks the disk by itself.
    TIniFile ini(path_);

    const RunSettings loaded = LoadINI(ini);
    EXPECT_EQ(loaded.url, c.url.value_or(defaults.url));
    // The day count is plain text here: abc is loaded and -5 stored without any check that it is a
    // usable number.
    EXPECT_EQ(loaded.day_count, c.day_count.value_or(defaults.day_count));
    EXPECT_EQ(loaded.download_folder,
              c.download_folder.value_or(defaults.download_folder));
    EXPECT_EQ(loaded.csv_file, c.csv_file.value_or(defaults.csv_file));

    WriteINI(ini, c.to_store);
    EXPECT_EQ(ReadBytes(path_), c.file_after);
    const RunSettings reloaded = LoadINI(ini);
    EXPECT_EQ(reloaded.url, c.to_store.url);
    EXPECT_EQ(reloaded.day_count, c.to_store.day_count);
    EXPECT_EQ(reloaded.download_folder, c.to_store.download_folder);
    EXPECT_EQ(reloaded.csv_file, c.to_store.csv_file);
  }
}

TEST_F(LoadAndWriteTest, ValueOf3000CharactersComesBackAsItsFirst2047) {
  RunSettings settings = DefaultSettings();
  // One slash and 2999 letters make 3000 characters. The store succeeds, but the load gives back
  // the slash and the first 2046 letters, 2047 in all.
  settings.csv_file = "/" + std::string(2999, 'c');
  TIniFile ini(path_);
  WriteINI(ini, settings);
  EXPECT_EQ(LoadINI(ini).csv_file, settings.csv_file.substr(0, 2047));
}

TEST_F(LoadAndWriteTest, StopsAtTheFirstFailingKey) {
  const RunSettings kStore = {"u/", "8", "l/", "c"};
  // The order in which WriteINI stores the keys; the check at the end of each round relies on it.
  const char* const kKeys[] = {"URL", "CountLogfiles", "Log", "CsvFile"};
  for (int failing = 1; failing <= 4; ++failing) {
    SCOPED_TRACE(failing);
    std::filesystem::remove(path_);
    int writes = 0;
    // This callback does the writing for the ini file and is called once for each key. With
    // failing at 3, the first two calls reach the disk and the third throws.
    TIniFile ini(path_, [&](const std::string& path, std::string_view bytes) {
      if (++writes == failing) throw EWriteError("Stream write error");
      WriteFileReplacing(path, bytes);
    });
    try {
      WriteINI(ini, kStore);
      ADD_FAILURE() << "no failure";
    } catch (const EIniFileException& e) {
      // The caller sees the path of the file, not the text of the stream error thrown above.
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + path_);
    }
    EXPECT_EQ(writes, failing);  // no key after the failing one is tried
    for (int key = 0; key < 4; ++key) {
      // Only keys before the failing one may be found. With failing at 3, URL and CountLogfiles
      // are there (1 and 2 are below 3), Log and CsvFile are not. The same object is asked, so it
      // must not keep a value whose write failed.
      EXPECT_EQ(ini.FindString("MAIN", kKeys[key]).has_value(),
                key + 1 < failing)
          << kKeys[key];
    }
  }
}

TEST_F(LoadAndWriteTest, ReadOnlyFileLoadsButIsNotChanged) {
  const std::string content = "[MAIN]\nCountLogfiles=7\n";
  WriteBytes(path_, content);
  // Only the file loses its write permission, not the folder. On POSIX a writable folder is enough
  // to rename a new file over this one, so the refusal has to rest on the file's own mode.
  chmod(path_.c_str(), S_IRUSR | S_IRGRP | S_IROTH);
  TIniFile ini(path_);
  RunSettings settings = LoadINI(ini);
  EXPECT_EQ(settings.day_count, "7");
  settings.day_count = "9";
  try {
    WriteINI(ini, settings);
    FAIL() << "a read-only file was written";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path_);
  }
  EXPECT_EQ(ReadBytes(path_), content);
}

// The settings load as usual; the write fails with the file's full path
// and creates nothing.
void ExpectDefaultsLoadedAndNoFileCreated(const std::string& path) {
  TIniFile ini(path);
  const RunSettings settings = LoadINI(ini);
  // A file that cannot be reached is no error when loading; only the write below reports it.
  EXPECT_EQ(settings.url, kDefaultUrl);
  try {
    WriteINI(ini, settings);
    // ADD_FAILURE rather than FAIL, which would return at once and skip the check for a created
    // file.
    ADD_FAILURE() << "write succeeded";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(LoadAndWriteTest, NoFileIsCreatedWhereTheFolderIsARegularFile) {
  // This stops every user, root too.
  WriteBytes(folder_.Path("plain"), "not a folder");
  ExpectDefaultsLoadedAndNoFileCreated(folder_.Path("plain/config.ini"));
  EXPECT_EQ(ReadBytes(folder_.Path("plain")), "not a folder");
}

TEST_F(LoadAndWriteTest, NoFileIsCreatedInAFolderWithoutWritePermission) {
  const std::string locked = folder_.Path("locked");
  std::filesystem::create_directory(locked);
  // Read and search permission stay, so that the checks afterwards can still look into the folder.
  chmod(locked.c_str(), S_IRUSR | S_IXUSR);
  // Permission bits do not hold root back, so a trial file shows whether the lock works. Where it
  // can be created the test ends here, before the file would spoil the check for an empty folder.
  if (std::ofstream(locked + "/probe").is_open()) {
    GTEST_SKIP() << "permission bits do not stop this user from writing";
  }
  ExpectDefaultsLoadedAndNoFileCreated(locked + "/config.ini");
  EXPECT_TRUE(std::filesystem::is_empty(locked));  // no temporary file left
}

TEST(ConfigFilePath, IsTheChoiceForTheTestBinaryWhateverTheWorkingFolder) {
  const std::string path = ConfigFilePath();
#ifdef _WIN32
  // Windows keeps the file beside the executable.
  EXPECT_TRUE(path.ends_with("\\config.ini")) << path;
  // Both sides are made canonical because the same folder can be spelled in more than one way.
  EXPECT_EQ(
      std::filesystem::canonical(std::filesystem::path(path).parent_path()),
      std::filesystem::canonical(TORVALIN_TEST_BINARY_DIR));
#else
  // The expected path starts from the test binary's known place, so ConfigFilePath has to find the
  // running executable by itself and then make the same choice.
  EXPECT_EQ(path,
            ChooseConfigFile(TORVALIN_TEST_BINARY_DIR "/settings_tests").path);
  EXPECT_TRUE(path.ends_with("/config.ini")) << path;
#endif

  TempFolder elsewhere;
  const std::filesystem::path working = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.path());
  const std::string from_elsewhere = ConfigFilePath();
  // The working folder is put back before the comparison and before the temporary folder goes out
  // of scope, so later tests do not start in a deleted folder.
  std::filesystem::current_path(working);
  EXPECT_EQ(from_elsewhere, path);
}

#ifdef _WIN32

TEST(ChooseConfigFile, KeepsTheFileBesideTheProgram) {
  const ConfigFileChoice choice =
      ChooseConfigFile("C:\\Program Files\\Torvalin\\torvalin.exe");
  EXPECT_EQ(choice.path, "C:\\Program Files\\Torvalin\\config.ini");
  EXPECT_EQ(choice.reason, ConfigFileReason::kBesideProgram);
}

#else

// The program's folder decides: beside it when a file is there or the user
// may write there, else the user's configuration folder.
class ChooseConfigFileTest : public ::testing::Test {
 protected:
  // Only the program's folder is made. The xdg folder stays missing, so the user's path has to be
  // chosen without it being there.
  void SetUp() override { std::filesystem::create_directory(program_folder_); }

  // Takes the user's write permission on the program's folder away; false
  // when this user may write there all the same (root).
  bool MakeProgramFolderReadOnly() {
    // Search permission stays, so that a config.ini beside the program can still be seen.
    chmod(program_folder_.c_str(), S_IRUSR | S_IXUSR);
    return !std::ofstream(program_folder_ + "/probe").is_open();
  }

  // The order of these members matters: the paths below are built from folder_ and program_folder_
  // as they are initialised.
  TempFolder folder_;
  const std::string program_folder_ = folder_.Path("bin");
  // No test creates this file; the choice needs only its path.
  const std::string program_ = program_folder_ + "/torvalin";
  const std::string beside_ = program_folder_ + "/config.ini";
  const std::string user_file_ = folder_.Path("xdg/torvalin/config.ini");
  // Leads the user's configuration into the temporary folder, so that no test here touches the
  // real one.
  ScopedEnvironment config_home_{"XDG_CONFIG_HOME", folder_.Path("xdg")};
};

TEST_F(ChooseConfigFileTest, WritableFolderKeepsTheFileBesideTheProgram) {
  const ConfigFileChoice choice = ChooseConfigFile(program_);
  EXPECT_EQ(choice.path, beside_);
  EXPECT_EQ(choice.reason, ConfigFileReason::kProgramFolderWritable);
  EXPECT_FALSE(std::filesystem::exists(beside_)) << "choosing creates nothing";
}

TEST_F(ChooseConfigFileTest, ReadOnlyFolderTakesTheUsersFile) {
  if (!MakeProgramFolderReadOnly()) {
    GTEST_SKIP() << "permission bits do not stop this user from writing";
  }
  const ConfigFileChoice choice = ChooseConfigFile(program_);
  EXPECT_EQ(choice.path, user_file_);
  EXPECT_EQ(choice.reason, ConfigFileReason::kProgramFolderReadOnly);
}

TEST_F(ChooseConfigFileTest, FileBesideTheProgramWinsInAReadOnlyFolder) {
  WriteBytes(beside_, "[MAIN]\r\nCountLogfiles=7\r\n");
  // The file has to be written before the folder is locked. The result is not needed: a file
  // beside the program wins in a writable folder too, so the test also holds for root.
  MakeProgramFolderReadOnly();
  const ConfigFileChoice choice = ChooseConfigFile(program_);
  EXPECT_EQ(choice.path, beside_);
  EXPECT_EQ(choice.reason, ConfigFileReason::kFoundBesideProgram);
}

// The folder's place decides here, not its permissions: root may write to /usr/bin, yet the user's
// file is chosen.
TEST_F(ChooseConfigFileTest, SystemProgramFoldersTakeTheUsersFileEvenForRoot) {
  for (const char* program :
       {"/usr/bin/torvalin", "/usr/local/bin/torvalin-cli", "/bin/torvalin"}) {
    // An installed program may really have a config.ini beside it, which would win as in the test
    // above.
    if (FileExists(ConfigFilePathBeside(program))) continue;  // not ours
    const ConfigFileChoice choice = ChooseConfigFile(program);
    EXPECT_EQ(choice.path, user_file_) << program;
    EXPECT_EQ(choice.reason, ConfigFileReason::kSystemProgramFolder);
  }
}

TEST(UserConfigFilePath, FollowsXdgConfigHomeElseTheHomeFolder) {
  struct Case {
    const char* config_home;  // null: unset
    const char* expected;
  } cases[] = {
      {"/data/cfg", "/data/cfg/torvalin/config.ini"},
      {"/data/cfg/", "/data/cfg/torvalin/config.ini"},
      {nullptr, "/home/anna/.config/torvalin/config.ini"},
      {"", "/home/anna/.config/torvalin/config.ini"},
      // A relative value is not to be used.
      {"cfg", "/home/anna/.config/torvalin/config.ini"},
  };
  // The slash at the end must not be doubled in the result. An unset, empty or relative
  // XDG_CONFIG_HOME falls back to .config under this folder.
  ScopedEnvironment home("HOME", "/home/anna/");
  for (const Case& c : cases) {
    ScopedEnvironment config_home("XDG_CONFIG_HOME", c.config_home);
    EXPECT_EQ(UserConfigFilePath(), c.expected)
        << (c.config_home ? c.config_home : "(unset)");
  }
}

TEST_F(ChooseConfigFileTest, FirstStoreCreatesTheUsersFolderForTheUserAlone) {
  RunSettings settings = DefaultSettings();
  settings.day_count = "9";
  {
    // This object is gone before the file is read again, so the 9 found below comes from the disk
    // and not from memory.
    TIniFile ini(user_file_);
    WriteINI(ini, settings);
  }
  // Both levels were missing before the store, and each must be closed to other users, not just
  // the last one.
  EXPECT_EQ(testing::PermissionBits(folder_.Path("xdg")), 0700u);
  EXPECT_EQ(testing::PermissionBits(folder_.Path("xdg/torvalin")), 0700u);
  TIniFile ini(user_file_);
  EXPECT_EQ(LoadINI(ini).day_count, "9");

  // Only the user's folder is made: elsewhere a missing one fails as ever.
  TIniFile elsewhere(folder_.Path("missing/config.ini"));
  EXPECT_THROW(WriteINI(elsewhere, settings), EIniFileException);
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("missing")));
}

#endif  // _WIN32

TEST(ConfigFilePath, TakesTheFolderPartOfTheExecutablesPath) {
  // The folder part ends at the last separator, so blanks and dots in folder names do no harm. On
  // Windows a drive's colon ends it too: C:torvalin.exe gives C:config.ini. Elsewhere a backslash
  // is an ordinary character of a name.
  struct Case {
    const char* executable;
    const char* expected;
  } cases[] = {
      {"/opt/torvalin/bin/torvalin-cli", "/opt/torvalin/bin/config.ini"},
      {"/torvalin", "/config.ini"},
      {"/a b/c.d/torvalin", "/a b/c.d/config.ini"},
#ifdef _WIN32
      {"C:\\Program Files\\Torvalin\\torvalin.exe",
       "C:\\Program Files\\Torvalin\\config.ini"},
      {"C:torvalin.exe", "C:config.ini"},
#else
      {"/odd\\name/torvalin", "/odd\\name/config.ini"},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConfigFilePathBeside(c.executable), c.expected) << c.executable;
  }
}

}  // namespace
}  // namespace torvalin
