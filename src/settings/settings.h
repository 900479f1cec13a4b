// The four settings of a collection run as stored in "config.ini" beside
// the executable, with their defaults.
#ifndef TORVALIN_SETTINGS_SETTINGS_H_
#define TORVALIN_SETTINGS_SETTINGS_H_

#include <array>
#include <string>
#include <string_view>

#include "settings/ini_file.h"

namespace torvalin {

// The four texts in key order: "URL", "CountLogfiles", "Log", "CsvFile".
struct Settings {
  std::string url;
  std::string count_logfiles;
  std::string log;
  std::string csv_file;
};

// The section that holds the four keys.
inline constexpr std::string_view kSettingsSection = "MAIN";

// One key of the settings file and the member of Settings it fills.
struct SettingKey {
  std::string_view key;
  std::string Settings::*text;
};

// The four keys in the order they are loaded and stored.
inline constexpr std::array<SettingKey, 4> kSettingKeys = {{
    {"URL", &Settings::url},
    {"CountLogfiles", &Settings::count_logfiles},
    {"Log", &Settings::log},
    {"CsvFile", &Settings::csv_file},
}};

// The defaults, also the window's initial field texts. The URL points at
// the meter on the local network; "Log" and "CsvFile" lie in the folder
// "Gas" of the user's home folder (on Windows "C:\Temp\Gas\").
Settings DefaultSettings();

// The folder of the running executable followed by "config.ini".
std::string ConfigFilePath();

// The folder part of |executable_path| followed by "config.ini".
std::string ConfigFilePathBeside(const std::string& executable_path);

// Reads the four keys of section "MAIN" in key order, each with its default.
Settings LoadINI(const TIniFile& ini);

// Writes the four keys of section "MAIN" in key order, stopping at the
// first failing write (EIniFileException).
void WriteINI(TIniFile& ini, const Settings& settings);

}  // namespace torvalin

#endif  // TORVALIN_SETTINGS_SETTINGS_H_
