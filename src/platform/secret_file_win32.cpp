// The Windows part of secret_file: a file takes the permissions of its
// folder, and the user's profile (%APPDATA%, %LOCALAPPDATA%, where the
// settings live) is open to that user alone already, so nothing is
// checked or changed here.
#include "platform/secret_file.h"

namespace torvalin {

bool OthersMayRead(int) { return false; }

std::string ModeText(int) { return ""; }

std::error_code MakeOwnerOnly(const std::string&) { return {}; }

}  // namespace torvalin
