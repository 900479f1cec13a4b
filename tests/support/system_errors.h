// The error numbers behind the causes the tests provoke: errno values on
// Linux, Windows error numbers on Windows, each what the system reports
// when a file cannot be created for that cause.
#ifndef TORVALIN_TESTS_SUPPORT_SYSTEM_ERRORS_H_
#define TORVALIN_TESTS_SUPPORT_SYSTEM_ERRORS_H_

#ifdef _WIN32
#include <windows.h>
#undef DeleteFile
#else
#include <cerrno>
#endif

namespace torvalin::testing {

#ifdef _WIN32
// Windows denies a folder and a read-only file alike, and reports a
// missing folder, a file standing as a folder and a path beyond 259
// characters as a path not found.
inline constexpr int kErrorIsAFolder = ERROR_ACCESS_DENIED;
inline constexpr int kErrorAccessDenied = ERROR_ACCESS_DENIED;
inline constexpr int kErrorNoSuchFolder = ERROR_PATH_NOT_FOUND;
inline constexpr int kErrorNotAFolder = ERROR_PATH_NOT_FOUND;
inline constexpr int kErrorNameTooLong = ERROR_PATH_NOT_FOUND;
#else
inline constexpr int kErrorIsAFolder = EISDIR;
inline constexpr int kErrorAccessDenied = EACCES;
inline constexpr int kErrorNoSuchFolder = ENOENT;
inline constexpr int kErrorNotAFolder = ENOTDIR;
inline constexpr int kErrorNameTooLong = ENAMETOOLONG;
#endif

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_SUPPORT_SYSTEM_ERRORS_H_
