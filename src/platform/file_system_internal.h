// What the portable part of file_system and each system's part share: the
// paths of the program's UTF-8 texts and where a path's name begins. Not
// for use outside src/platform.
#ifndef TORVALIN_PLATFORM_FILE_SYSTEM_INTERNAL_H_
#define TORVALIN_PLATFORM_FILE_SYSTEM_INTERNAL_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace torvalin::internal {

// |utf8| as a path, and back; each system has its own form.
std::filesystem::path ToPath(const std::string& utf8);
std::string FromPath(const std::filesystem::path& path);

// Where the name at the end of |path| begins: after its last folder
// separator, on Windows also after a drive's ":"; 0 when it has neither.
size_t FileNameStart(std::string_view path);

}  // namespace torvalin::internal

#endif  // TORVALIN_PLATFORM_FILE_SYSTEM_INTERNAL_H_
