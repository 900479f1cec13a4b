// The files that hold a secret, such as the dashboard's token: read only
// while nobody but their owner may read them, as ssh refuses such a key,
// and made the owner's alone before a secret is written into them.
#ifndef TORVALIN_PLATFORM_SECRET_FILE_H_
#define TORVALIN_PLATFORM_SECRET_FILE_H_

#include <string>
#include <system_error>

namespace torvalin {

// True when others than its owner may read the file open as |fd|: its
// group or everyone (a mode with 044 in it). False on Windows, where a
// file takes the permissions of its folder and the user's profile, which
// holds the settings, is open to that user alone.
bool OthersMayRead(int fd);

// The mode of the file open as |fd| as "0644" for a message; "" on
// Windows.
std::string ModeText(int fd);

// Makes the file at |path| its owner's alone (mode 0600), creating it
// empty when it is missing, so that a secret written into it next is
// never open to others, nor is the file that replaces it, which keeps its
// permissions. A missing folder or a file that cannot be opened is left
// to the write that follows, which tells why; the error of a file that is
// there but whose mode cannot be changed (another user's). Does nothing
// on Windows, where the profile folder is the user's own already.
std::error_code MakeOwnerOnly(const std::string& path);

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_SECRET_FILE_H_
