// The portable part of executable_path; each system finds the executable
// in executable_path_posix.cpp or executable_path_win32.cpp.
#include "platform/executable_path.h"

namespace torvalin {

std::string ExecutableFolder() { return FolderPart(ExecutablePath()); }

}  // namespace torvalin
