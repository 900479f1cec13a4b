/*
 * Checks how a secret is read from a file of its own, and when a settings file holding a token is
 * refused. A reading carries a token and a problem: a refusal leaves the token empty and puts a
 * message for the user in the problem. Both the file's mode and its content can lead to a refusal,
 * so the tests set the permissions of a file they wrote before they read it. The tests that turn
 * on modes are left out on Windows.
 */
#include "settings/secret_reading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace torvalin {
namespace {

using std::filesystem::perms;
using torvalin::testing::TempFolder;

TEST(ReadTokenFile, GivesTheTokenWithoutItsLineEnd) {
  TempFolder folder;
  struct Case {
    const char* bytes;
    const char* token;
  };
  // One line end, LF or CR LF, is taken off, and a file without one is read alike. An empty file
  // is no refusal: token and problem are both "", so a caller that needs a token must look at the
  // token as well.
  const Case cases[] = {
      {"0123456789abcdef\n", "0123456789abcdef"},
      {"0123456789abcdef\r\n", "0123456789abcdef"},
      {"0123456789abcdef", "0123456789abcdef"},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string path = folder.Write("token", c.bytes);
    // The mode of a new file can depend on the umask; with a read bit for the group or others, the
    // refusal for the mode would come instead of the token.
    std::filesystem::permissions(path, perms::owner_read | perms::owner_write);
    const TokenReading reading = ReadTokenFile(path);
    EXPECT_EQ(reading.problem, "") << c.bytes;
    EXPECT_EQ(reading.token, c.token) << c.bytes;
  }
}

TEST(ReadTokenFile, RefusesMoreThanOneLineAFileItCannotReadOrATooLargeOne) {
  TempFolder folder;
  // Nothing but a single line end is removed. Of "\n\n" one LF remains, which is a control
  // character, and a tab in front is refused rather than trimmed.
  for (const char* bytes : {"0123456789abcdef\n\n", "0123 456789abcdef\n",
                            "0123456789abcdef\n0123\n", "\t0123456789abcdef"}) {
    const std::string path = folder.Write("lines", bytes);
    std::filesystem::permissions(path, perms::owner_read | perms::owner_write);
    const TokenReading reading = ReadTokenFile(path);
    EXPECT_EQ(reading.token, "") << bytes;
    EXPECT_EQ(reading.problem,
              "the token in the token file \"" + path +
                  "\" holds a blank or a control character: it is one line "
                  "of visible characters")
        << bytes;
  }

  const std::string missing = folder.Path("missing");
  // A missing token file is a problem, unlike a missing settings file, which TIniFile reads as
  // defaults without one.
  const TokenReading none = ReadTokenFile(missing);
  EXPECT_EQ(none.token, "");
  EXPECT_NE(none.problem.find("Cannot open file"), std::string::npos)
      << none.problem;

  // One byte above the bound, 4097 in all. The letters alone would pass as one line of visible
  // characters, so it is the size that decides here.
  const std::string large =
      folder.Write("large", std::string(kMaxTokenFileBytes + 1, 'a'));
  std::filesystem::permissions(large, perms::owner_read | perms::owner_write);
  const TokenReading too_large = ReadTokenFile(large);
  EXPECT_EQ(too_large.token, "");
  EXPECT_EQ(too_large.problem, "the token file \"" + large +
                                   "\" is larger than 4096 bytes: it holds "
                                   "the token alone");
}

#ifndef _WIN32
// Windows files take their folder's permissions; the profile is private.
TEST(ReadTokenFile, RefusesAFileOthersMayReadAsSshRefusesSuchAKey) {
  TempFolder folder;
  // The content is a good token, so what the readings below give depends on the mode alone.
  const std::string path = folder.Write("token", "0123456789abcdef\n");
  struct Case {
    perms mode;
    const char* mode_text;
  };
  // A read bit of the group or of the others is enough by itself: 0440 has just the first and 0604
  // just the second. That nobody may write the file, as with 0440, does not help.
  const Case cases[] = {
      {perms::owner_read | perms::owner_write | perms::group_read |
           perms::others_read,
       "0644"},
      {perms::owner_read | perms::group_read, "0440"},
      {perms::owner_read | perms::owner_write | perms::others_read, "0604"},
  };
  for (const Case& c : cases) {
    // permissions() replaces the whole mode by default, so no bit of the case before is left over.
    std::filesystem::permissions(path, c.mode);
    const TokenReading reading = ReadTokenFile(path);
    EXPECT_EQ(reading.token, "") << c.mode_text;
    EXPECT_EQ(reading.problem,
              "the token file \"" + path + "\" may be read by others (mode " +
                  c.mode_text +
                  "), so it is refused, as ssh refuses such a key: make it "
                  "readable by its owner alone (chmod 600 \"" +
                  path + "\")");
  }
  // Written by others is no reading.
  std::filesystem::permissions(
      path, perms::owner_read | perms::owner_write | perms::group_write);
  EXPECT_EQ(ReadTokenFile(path).token, "0123456789abcdef");
}

// The MQTT password and the hub's token are read by the same function,
// each refusal naming its own file's kind.
TEST(ReadSecretFile, NamesTheSecretItReadsInEachRefusal) {
  TempFolder folder;
  const std::string open = folder.Write("password", "s3cret\n");
  // Mode 0440 with a good content: this file is refused for its mode.
  std::filesystem::permissions(open, perms::owner_read | perms::group_read);
  const std::string two = folder.Write("two", "s3cret\nmore\n");
  // Mode 0400 passes the check of the mode, so the reading gets as far as the content and refuses
  // its second line.
  std::filesystem::permissions(two, perms::owner_read);
  struct Case {
    std::string path;
    const char* kind;
    std::string problem;
  };
  // The kind shapes the message twice: as given, and without " file" as the name of the secret, so
  // "password file" yields "the password in the password file". The last two rows read the same
  // file, and their messages differ in nothing but these words.
  const Case cases[] = {
      {open, "password file",
       "the password file \"" + open +
           "\" may be read by others (mode 0440), so it is refused, as ssh "
           "refuses such a key: make it readable by its owner alone (chmod "
           "600 \"" +
           open + "\")"},
      {two, "password file",
       "the password in the password file \"" + two +
           "\" holds a blank or a control character: it is one line of "
           "visible characters"},
      {two, "token file",
       "the token in the token file \"" + two +
           "\" holds a blank or a control character: it is one line of "
           "visible characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const TokenReading reading = ReadSecretFile(c.path, c.kind);
    EXPECT_EQ(reading.token, "");
    EXPECT_EQ(reading.problem, c.problem);
  }
}

TEST(SettingsTokenProblem, RefusesASettingsFileOthersMayRead) {
  TempFolder folder;
  const std::string path =
      folder.Write("config.ini", "[SERVE]\nToken=0123456789abcdef\n");
  // The same file is checked twice with its content unchanged: mode 0600 gives no problem, and the
  // group's read bit added below, 0640, gives one.
  std::filesystem::permissions(path, perms::owner_read | perms::owner_write);
  EXPECT_EQ(SettingsTokenProblem(path), "");
  std::filesystem::permissions(
      path, perms::owner_read | perms::owner_write | perms::group_read);
  const std::string problem = SettingsTokenProblem(path);
  // This message offers a second way out besides chmod, as the token can move to its own file
  // while the settings stay readable by others.
  EXPECT_EQ(problem, "the settings file \"" + path +
                         "\" holds [SERVE] Token and may be read by others "
                         "(mode 0640), so it is refused, as ssh refuses such "
                         "a key: make it readable by its owner alone (chmod "
                         "600 \"" +
                         path +
                         "\") or move the token to a file of its own "
                         "([SERVE] TokenFile)");
  // The message is meant to be shown, so it may name the file and the key but must not repeat the
  // token.
  EXPECT_EQ(problem.find("0123456789abcdef"), std::string::npos);
}
#endif

}  // namespace
}  // namespace torvalin
