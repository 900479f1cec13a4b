// The errors behind the causes the tests provoke: errno values on Linux,
// Windows error numbers on Windows, each what the system reports when a
// file cannot be created for that cause.
#ifndef TORVALIN_TESTS_SUPPORT_SYSTEM_ERRORS_H_
#define TORVALIN_TESTS_SUPPORT_SYSTEM_ERRORS_H_

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include <system_error>

namespace torvalin::testing {

#ifdef _WIN32
// Windows denies a folder and a read-only file alike, and reports a
// missing folder, a file standing as a folder and a path beyond 259
// characters as a path not found.
inline const std::error_code kErrorIsAFolder(ERROR_ACCESS_DENIED,
                                             std::system_category());
inline const std::error_code kErrorAccessDenied(ERROR_ACCESS_DENIED,
                                                std::system_category());
inline const std::error_code kErrorNoSuchFolder(ERROR_PATH_NOT_FOUND,
                                                std::system_category());
inline const std::error_code kErrorNotAFolder(ERROR_PATH_NOT_FOUND,
                                              std::system_category());
inline const std::error_code kErrorNameTooLong(ERROR_PATH_NOT_FOUND,
                                               std::system_category());
#else
inline const std::error_code kErrorIsAFolder(EISDIR, std::generic_category());
inline const std::error_code kErrorAccessDenied(EACCES,
                                                std::generic_category());
inline const std::error_code kErrorNoSuchFolder(ENOENT,
                                                std::generic_category());
inline const std::error_code kErrorNotAFolder(ENOTDIR, std::generic_category());
inline const std::error_code kErrorNameTooLong(ENAMETOOLONG,
                                               std::generic_category());
#endif

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_SUPPORT_SYSTEM_ERRORS_H_
