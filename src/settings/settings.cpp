#include "settings/settings.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/executable_path.h"
#include "platform/file_system.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace torvalin {

namespace {

// The meter's address on a typical home network.
constexpr char kDefaultUrl[] = "http://192.168.178.50/fileserver/log/message/";
constexpr char kDefaultDayCount[] = "30";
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

std::string WithoutTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// The folders a package installs programs into. Root may write into them,
// but a settings file there would belong to no package and to no user.
bool IsSystemProgramFolder(const std::string& folder) {
  static constexpr std::string_view kFolders[] = {
      "/usr/bin/",   "/usr/local/bin/",  "/bin/",
      "/usr/sbin/",  "/usr/local/sbin/", "/sbin/",
      "/usr/games/", "/usr/local/games/"};
  for (std::string_view system_folder : kFolders) {
    if (folder == system_folder) return true;
  }
  return false;
}

// True when this user may create a file in |folder|.
bool MayCreateFilesIn(const std::string& folder) {
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Creates |dir| and its missing parents, each readable by the user alone.
// Failures are left to the write that follows, which reports them.
void CreateMissingFolders(const std::string& dir) {
  for (std::size_t slash = dir.find('/', 1); slash != std::string::npos;
       slash = dir.find('/', slash + 1)) {
    mkdir(dir.substr(0, slash).c_str(), 0700);
  }
  if (!dir.empty()) mkdir(dir.c_str(), 0700);
}

#endif

}  // namespace

RunSettings DefaultSettings() {
  RunSettings settings;
  settings.url = kDefaultUrl;
  settings.day_count = kDefaultDayCount;
#ifdef _WIN32
  settings.download_folder = "C:\\Temp\\Gas\\";
  settings.csv_file = "C:\\Temp\\Gas\\Values.csv";
#else
  // A run appends file names to the folder directly, so it ends in "/".
  settings.download_folder = WithoutTrailingSlashes(HomeFolder()) + "/Gas/";
  settings.csv_file = settings.download_folder + "Values.csv";
#endif
  return settings;
}

std::string ConfigFilePathBeside(const std::string& executable_path) {
  return FolderPart(executable_path) + kConfigFileName;
}

ConfigFileChoice ChooseConfigFile(const std::string& executable_path) {
  std::string beside = ConfigFilePathBeside(executable_path);
#ifdef _WIN32
  return {std::move(beside), ConfigFileReason::kBesideProgram};
#else
  if (FileExists(beside)) {
    return {std::move(beside), ConfigFileReason::kFoundBesideProgram};
  }
  const std::string folder = FolderPart(executable_path);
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

#ifndef _WIN32
std::string UserConfigFilePath() {
  // Relative values are to be ignored, as the base directory rules say.
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  std::string base = config_home != nullptr && config_home[0] == '/'
                         ? WithoutTrailingSlashes(config_home)
                         : WithoutTrailingSlashes(HomeFolder()) + "/.config";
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
#ifndef _WIN32
  // The user's configuration folder may not exist before the first store;
  // anywhere else a missing folder fails the store as it always has.
  const std::string folder = ExtractFileDir(ini.FileName());
  if (folder == ExtractFileDir(UserConfigFilePath()) &&
      !DirectoryExists(folder)) {
    CreateMissingFolders(folder);
  }
#endif
  const std::string section(kSettingsSection);
  for (const SettingKey& key : kSettingKeys) {
    ini.WriteString(section, std::string(key.key), settings.*key.text);
  }
}

}  // namespace torvalin
