// The four settings of a collection run as stored in "config.ini", with
// their defaults, and where that file lies.
#ifndef TORVALIN_SETTINGS_SETTINGS_H_
#define TORVALIN_SETTINGS_SETTINGS_H_

#include <array>
#include <string>
#include <string_view>

#include "collection/collection_run.h"
#include "settings/ini_file.h"
#include "settings/setting_table.h"

namespace torvalin {

// The section that holds the four keys.
inline constexpr std::string_view kSettingsSection = setting::kUrl.section;

// One key of the settings file and the member of RunSettings it fills.
struct SettingKey {
  std::string_view key;
  std::string RunSettings::*text;
};

// The four keys in the order they are loaded and stored.
inline constexpr std::array<SettingKey, 4> kSettingKeys = {{
    {setting::kUrl.key, &RunSettings::url},
    {setting::kCountLogfiles.key, &RunSettings::day_count},
    {setting::kLog.key, &RunSettings::download_folder},
    {setting::kCsvFile.key, &RunSettings::csv_file},
}};

// The defaults, also the window's initial field texts. The URL points at
// the meter on the local network; "Log" and "CsvFile" lie in the folder
// "Gas" of the user's home folder (on Windows "C:\Temp\Gas\").
RunSettings DefaultSettings();

// Why the settings file lies where it does.
enum class ConfigFileReason {
  kBesideProgram,          // Windows: always beside the executable
  kFoundBesideProgram,     // a "config.ini" lies beside the executable
  kProgramFolderWritable,  // none there yet, but the user may create it
  kProgramFolderReadOnly,  // an installed program: the user's own file
  kSystemProgramFolder,    // in a system folder such as /usr/bin: likewise
};

struct ConfigFileChoice {
  std::string path;
  ConfigFileReason reason;
};

// Where the program at |executable_path| keeps its settings. On Windows
// "config.ini" beside it. Elsewhere too when one is there already, or when
// the user may write into its folder (a build tree, a copy in the home
// folder); otherwise, and always for a program in one of the system's
// program folders (/usr/bin, /usr/local/bin, ...), UserConfigFilePath().
ConfigFileChoice ChooseConfigFile(const std::string& executable_path);

// ChooseConfigFile for the running executable.
ConfigFileChoice ChooseConfigFile();

// ChooseConfigFile().path: the settings file the window and torvalin-cli
// use.
std::string ConfigFilePath();

// The folder part of |executable_path| followed by "config.ini".
std::string ConfigFilePathBeside(const std::string& executable_path);

// POSIX only: a Windows program always keeps its settings beside it.
#ifndef _WIN32
// "$XDG_CONFIG_HOME/torvalin/config.ini"; the home folder's
// ".config/torvalin/config.ini" when the variable is unset, empty or not
// an absolute path.
std::string UserConfigFilePath();
#endif

// A short phrase that says why, such as "beside the program, whose folder
// is writable".
std::string_view ConfigFileReasonText(ConfigFileReason reason);

// Reads the four keys of section "MAIN" in key order, each with its default.
RunSettings LoadINI(const TIniFile& ini);

// Writes the four keys of section "MAIN" in key order, stopping at the
// first failing write (EIniFileException). For the user's file
// (UserConfigFilePath) a missing folder is created first, readable by the
// user alone; elsewhere a missing folder fails the write.
void WriteINI(TIniFile& ini, const RunSettings& settings);

}  // namespace torvalin

#endif  // TORVALIN_SETTINGS_SETTINGS_H_
