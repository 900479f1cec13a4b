#include "settings/settings.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/executable_path.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace torvalin {

namespace {

// The meter's address on a typical home network.
constexpr char kDefaultUrl[] = "http://192.168.178.50/fileserver/log/message/";
constexpr char kDefaultCountLogfiles[] = "30";
constexpr char kConfigFileName[] = "config.ini";

#ifndef _WIN32

// The user's home folder from $HOME, else from the user database; "" when
// neither tells it.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;

  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested)
                                         : 16384);
  passwd entry;
  passwd* found = nullptr;
  while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) ==
         ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (found != nullptr && found->pw_dir != nullptr) return found->pw_dir;
  return std::string();
}

#endif

}  // namespace

Settings DefaultSettings() {
  Settings settings;
  settings.url = kDefaultUrl;
  settings.count_logfiles = kDefaultCountLogfiles;
#ifdef _WIN32
  settings.log = "C:\\Temp\\Gas\\";
  settings.csv_file = "C:\\Temp\\Gas\\Values.csv";
#else
  // A run appends file names to the folder directly, so it ends in "/".
  std::string home = HomeFolder();
  while (!home.empty() && home.back() == '/') home.pop_back();
  settings.log = home + "/Gas/";
  settings.csv_file = settings.log + "Values.csv";
#endif
  return settings;
}

std::string ConfigFilePathBeside(const std::string& executable_path) {
  return FolderPart(executable_path) + kConfigFileName;
}

std::string ConfigFilePath() { return ConfigFilePathBeside(ExecutablePath()); }

Settings LoadINI(const TIniFile& ini) {
  const Settings defaults = DefaultSettings();
  const std::string section(kSettingsSection);
  Settings settings;
  for (const SettingKey& key : kSettingKeys) {
    settings.*key.text =
        ini.ReadString(section, std::string(key.key), defaults.*key.text);
  }
  return settings;
}

void WriteINI(TIniFile& ini, const Settings& settings) {
  const std::string section(kSettingsSection);
  for (const SettingKey& key : kSettingKeys) {
    ini.WriteString(section, std::string(key.key), settings.*key.text);
  }
}

}  // namespace torvalin
