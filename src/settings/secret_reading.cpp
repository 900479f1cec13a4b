/*
 * Takes a secret from a file in fixed steps: open, check who may read it, read up to a limit, drop
 * the line end, check the characters. The first step that fails ends the reading with a message in
 * |problem| and an empty token, so nothing here throws on its own account. SettingsTokenProblem
 * makes only the permission check and does not look into the file, so its caller has to know
 * already that a token is stored there.
 */
#include "settings/secret_reading.h"

#include <optional>
#include <system_error>
#include <utility>

#include "platform/file_system.h"
#include "platform/secret_file.h"

namespace torvalin {

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// "(mode 0644)" where the system tells modes.
std::string ModeNote(int fd) {
  const std::string mode = ModeText(fd);
  return mode.empty() ? "" : " (mode " + mode + ")";
}

}  // namespace

TokenReading ReadSecretFile(const std::string& path, std::string_view kind) {
  const std::string file_words(kind);
  // "token file" gives "token"; a |kind| without a blank is used whole, since find then returns
  // npos.
  const std::string secret_words(kind.substr(0, kind.find(' ')));
  std::error_code error;
  const FileDescriptor file = OpenForReading(path, error);
  if (!file.valid()) return {"", CannotOpenFileMessage(path, error)};
  // Looked at on the file opened, so that it is the one read.
  if (OthersMayRead(file.get())) {
    return {"", "the " + file_words + " " + Quoted(path) +
                    " may be read by others" + ModeNote(file.get()) +
                    ", so it is refused, as ssh refuses such a key: make "
                    "it readable by its owner alone (chmod 600 " +
                    Quoted(path) + ")"};
  }
  std::optional<std::string> read =
      ReadToEnd(file.get(), kMaxTokenFileBytes, error);
  if (!read && error == std::make_error_code(std::errc::file_too_large)) {
    return {"", "the " + file_words + " " + Quoted(path) + " is larger than " +
                    std::to_string(kMaxTokenFileBytes) +
                    " bytes: it holds the " + secret_words + " alone"};
  }
  if (!read) return {"", CannotOpenFileMessage(path, error)};
  std::string bytes = std::move(*read);
  // The order matters: "abc\r\n" loses "\n" and then "\r". Only one line end goes, so "abc\n\n"
  // keeps a "\n", which the loop below refuses.
  if (bytes.ends_with('\n')) bytes.pop_back();
  if (bytes.ends_with('\r')) bytes.pop_back();
  // No header or cookie could bring such a token.
  for (char c : bytes) {
    // Where char is signed, byte 0xC3 would compare as -61 and count as a control character; as
    // unsigned it is 195 and passes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 0x7F) {
      return {"", "the " + secret_words + " in the " + file_words + " " +
                      Quoted(path) +
                      " holds a blank or a control character: it is one "
                      "line of visible characters"};
    }
  }
  return {bytes, ""};
}

TokenReading ReadTokenFile(const std::string& path) {
  return ReadSecretFile(path, "token file");
}

std::string SettingsTokenProblem(const std::string& path) {
  std::error_code error;
  const FileDescriptor file = OpenForReading(path, error);
  // The order keeps OthersMayRead from being asked about a file that did not open.
  if (!file.valid() || !OthersMayRead(file.get())) return "";
  return "the settings file " + Quoted(path) +
         " holds [SERVE] Token and may be read by others" +
         ModeNote(file.get()) +
         ", so it is refused, as ssh refuses such a key: make it readable "
         "by its owner alone (chmod 600 " +
         Quoted(path) + ") or move the token to a file of its own " +
         "([SERVE] TokenFile)";
}

}  // namespace torvalin
