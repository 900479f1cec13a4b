// The files that may hold serve's token: a file of its own (--token-file,
// [SERVE] TokenFile), which holds the token alone, and the settings file
// with its [SERVE] Token. Either is refused while others may read it, as
// ssh refuses such a key: whoever reads the token may come in.
#ifndef TORVALIN_DASHBOARD_TOKEN_FILE_H_
#define TORVALIN_DASHBOARD_TOKEN_FILE_H_

#include <cstddef>
#include <string>

namespace torvalin {

// The largest token file read: a token is some dozens of characters.
inline constexpr std::size_t kMaxTokenFileBytes = 4096;

struct TokenReading {
  std::string token;
  // Why the file gives no token, naming it (never the token); empty when
  // it gives one.
  std::string problem;
};

// The token the file at |path| holds, without its trailing line end
// ("\n" or "\r\n"). Refused when the file cannot be opened or is no
// regular file, when others may read it, beyond kMaxTokenFileBytes, and
// when the token holds a blank or a control character, as a second line.
TokenReading ReadTokenFile(const std::string& path);

// Why the settings file at |path|, which holds [SERVE] Token, is refused:
// others may read it. Empty when they may not (or it cannot be opened,
// which its reading has told already).
std::string SettingsTokenProblem(const std::string& path);

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_TOKEN_FILE_H_
