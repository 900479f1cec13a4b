// The portable part of executable_path; each system finds the executable
// in executable_path_posix.cpp or executable_path_win32.cpp.
#include "platform/executable_path.h"

#include "platform/file_system_internal.h"

namespace torvalin {

std::string FolderPart(const std::string& path) {
  return path.substr(0, internal::FileNameStart(path));
}

}  // namespace torvalin
