// The four settings of a collection run as stored in "config.ini" beside
// the executable, with their defaults.
#ifndef TORVALIN_SETTINGS_SETTINGS_H_
#define TORVALIN_SETTINGS_SETTINGS_H_

#include <string>

#include "settings/ini_file.h"

namespace torvalin {

// The four texts in key order: "URL", "CountLogfiles", "Log", "CsvFile".
struct Settings {
  std::string url;
  std::string count_logfiles;
  std::string log;
  std::string csv_file;
};

// The defaults, also the window's initial field texts.
Settings DefaultSettings();

// The folder of the running executable followed by "config.ini".
std::string ConfigFilePath();

// Reads the four keys of section "MAIN" in key order, each with its default.
Settings LoadINI(const TIniFile& ini);

// Writes the four keys of section "MAIN" in key order, stopping at the
// first failing write (EIniFileException).
void WriteINI(TIniFile& ini, const Settings& settings);

}  // namespace torvalin

#endif  // TORVALIN_SETTINGS_SETTINGS_H_
