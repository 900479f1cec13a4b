// The one reading of a secret from a file of its own: serve's token
// (--token-file, [SERVE] TokenFile), Home Assistant's token ([HOMEASSISTANT]
// TokenFile) and the MQTT password each lie alone in a file, and the
// settings file may hold serve's [SERVE] Token. Each is refused while
// others may read it, as ssh refuses such a key: whoever reads the secret
// may use it.
#ifndef TORVALIN_SETTINGS_SECRET_READING_H_
#define TORVALIN_SETTINGS_SECRET_READING_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace torvalin {

// The largest secret's file read: a token or a password is some dozens
// of characters (Home Assistant's tokens some hundreds).
inline constexpr std::size_t kMaxTokenFileBytes = 4096;

struct TokenReading {
  std::string token;
  // Why the file gives no token, naming it (never the token); empty when
  // it gives one.
  std::string problem;
};

// The secret the file at |path| holds, without its trailing line end
// ("\n" or "\r\n"), its messages calling the file |kind| ("token file",
// "password file") and the secret by |kind|'s first word. Refused when
// the file cannot be opened or is no regular file, when others may read
// it, beyond kMaxTokenFileBytes, and when the secret holds a blank or a
// control character, as a second line.
TokenReading ReadSecretFile(const std::string& path, std::string_view kind);

// ReadSecretFile(|path|, "token file").
TokenReading ReadTokenFile(const std::string& path);

// Why the settings file at |path|, which holds [SERVE] Token, is refused:
// others may read it. Empty when they may not (or it cannot be opened,
// which its reading has told already).
std::string SettingsTokenProblem(const std::string& path);

}  // namespace torvalin

#endif  // TORVALIN_SETTINGS_SECRET_READING_H_
