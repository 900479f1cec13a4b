// Where the running program's executable file lies, so that files kept
// beside it are found whatever the working folder.
#ifndef TORVALIN_PLATFORM_EXECUTABLE_PATH_H_
#define TORVALIN_PLATFORM_EXECUTABLE_PATH_H_

#include <string>

namespace torvalin {

// The full path (UTF-8) of the running process's executable file. Throws
// EInOutError when the system does not tell it.
std::string ExecutablePath();

// Everything of |path| up to and including its last folder separator ("/";
// on Windows also "\" and ":"); "" when it has none.
std::string FolderPart(const std::string& path);

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_EXECUTABLE_PATH_H_
