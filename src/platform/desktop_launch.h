// What the desktop does for a program: open a web address in the user's
// default browser, and give random bytes fit for a secret.
#ifndef TORVALIN_PLATFORM_DESKTOP_LAUNCH_H_
#define TORVALIN_PLATFORM_DESKTOP_LAUNCH_H_

#include <cstddef>
#include <string>
#include <vector>

namespace torvalin {

// Opens |url| in the default browser: xdg-open on Linux, ShellExecuteW on
// Windows, started directly, never through a shell. Returns at once;
// false when the opener could not be started.
bool OpenInBrowser(const std::string& url);

// |byte_count| bytes from the system's cryptographic random source.
// Throws EInOutError when it gives none.
std::vector<unsigned char> RandomBytes(std::size_t byte_count);

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_DESKTOP_LAUNCH_H_
