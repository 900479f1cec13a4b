#include "settings/settings.h"

#include <cstdlib>
#include <string_view>

#include "platform/executable_path.h"
#include "platform/file_system.h"

namespace torvalin {

namespace {

// The meter's address on a typical home network.
constexpr char kDefaultUrl[] = "http://192.168.178.50/fileserver/log/message/";
constexpr char kDefaultDayCount[] = "30";
constexpr char kConfigFileName[] = "config.ini";

// The settings file has a place of the user's own on POSIX systems only;
// on Windows it is always the one beside the program.
#ifndef _WIN32

std::string WithoutTrailingSeparators(std::string path) {
  while (!path.empty() && IsFolderSeparator(path.back())) path.pop_back();
  return path;
}

// The folders a package installs programs into. Root may write into them,
// but a settings file there would belong to no package and to no user.
bool IsSystemProgramFolder(const std::string& folder) {
  static constexpr std::string_view kFolders[] = {
      "/usr/bin",        "/usr/local/bin", "/bin",       "/usr/sbin",
      "/usr/local/sbin", "/sbin",          "/usr/games", "/usr/local/games"};
  for (std::string_view system_folder : kFolders) {
    if (folder == system_folder) return true;
  }
  return false;
}

#endif

}  // namespace

RunSettings DefaultSettings() {
  RunSettings settings;
  settings.url = kDefaultUrl;
  settings.day_count = kDefaultDayCount;
  // Each system's usual place for the program's files.
#ifdef _WIN32
  settings.download_folder = "C:\\Temp\\Gas\\";
  settings.csv_file = "C:\\Temp\\Gas\\Values.csv";
#else
  // A run appends file names to the folder directly, so it ends in "/".
  settings.download_folder = WithoutTrailingSeparators(HomeFolder()) + "/Gas/";
  settings.csv_file = settings.download_folder + "Values.csv";
#endif
  return settings;
}

std::string ConfigFilePathBeside(const std::string& executable_path) {
  return PathBeside(executable_path, kConfigFileName);
}

ConfigFileChoice ChooseConfigFile(const std::string& executable_path) {
  std::string beside = ConfigFilePathBeside(executable_path);
  // Windows programs keep their settings beside them wherever they are.
#ifdef _WIN32
  return {std::move(beside), ConfigFileReason::kBesideProgram};
#else
  if (FileExists(beside)) {
    return {std::move(beside), ConfigFileReason::kFoundBesideProgram};
  }
  const std::string folder = ExtractFileDir(executable_path);
  if (IsSystemProgramFolder(folder)) {
    return {UserConfigFilePath(), ConfigFileReason::kSystemProgramFolder};
  }
  if (MayCreateFilesIn(folder.empty() ? "." : folder)) {
    return {std::move(beside), ConfigFileReason::kProgramFolderWritable};
  }
  return {UserConfigFilePath(), ConfigFileReason::kProgramFolderReadOnly};
#endif
}

ConfigFileChoice ChooseConfigFile() {
  return ChooseConfigFile(ExecutablePath());
}

std::string ConfigFilePath() { return ChooseConfigFile().path; }

// Declared for POSIX systems only: Windows has no user's settings file.
#ifndef _WIN32
std::string UserConfigFilePath() {
  // Relative values are to be ignored, as the base directory rules say.
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  std::string base = config_home != nullptr && config_home[0] == '/'
                         ? WithoutTrailingSeparators(config_home)
                         : WithoutTrailingSeparators(HomeFolder()) + "/.config";
  return base + "/torvalin/" + kConfigFileName;
}
#endif

std::string_view ConfigFileReasonText(ConfigFileReason reason) {
  switch (reason) {
    case ConfigFileReason::kBesideProgram:
      return "beside the program";
    case ConfigFileReason::kFoundBesideProgram:
      return "beside the program, where it exists";
    case ConfigFileReason::kProgramFolderWritable:
      return "beside the program, whose folder is writable";
    case ConfigFileReason::kProgramFolderReadOnly:
      return "the user's, as the program's folder is not writable";
    case ConfigFileReason::kSystemProgramFolder:
      return "the user's, as the program is installed in a system folder";
  }
  return "";
}

RunSettings LoadINI(const TIniFile& ini) {
  const RunSettings defaults = DefaultSettings();
  const std::string section(kSettingsSection);
  RunSettings settings;
  for (const SettingKey& key : kSettingKeys) {
    settings.*key.text =
        ini.ReadString(section, std::string(key.key), defaults.*key.text);
  }
  return settings;
}

void WriteINI(TIniFile& ini, const RunSettings& settings) {
  // The user's configuration folder may not exist before the first store;
  // anywhere else a missing folder fails the store as it always has. Only
  // POSIX systems have that folder.
#ifndef _WIN32
  const std::string folder = ExtractFileDir(ini.FileName());
  if (folder == ExtractFileDir(UserConfigFilePath()) &&
      !DirectoryExists(folder)) {
    ForcePrivateDirectories(folder);
  }
#endif
  const std::string section(kSettingsSection);
  for (const SettingKey& key : kSettingKeys) {
    ini.WriteString(section, std::string(key.key), settings.*key.text);
  }
}

}  // namespace torvalin
