// Looking up and changing one key of an INI file's bytes the way the
// Windows profile-file functions do, leaving every other line untouched.
#ifndef TORVALIN_SETTINGS_INI_DOCUMENT_H_
#define TORVALIN_SETTINGS_INI_DOCUMENT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvalin {

// A section header or a KEY=VALUE line of an INI file, as the lookups see
// it: names decoded and trimmed as there, |key| empty for a header,
// |section| empty for a key above every header.
struct IniName {
  std::size_t line = 0;  // from 1
  std::string section;
  std::string key;
};

// Every header and KEY=VALUE line of |content|, in its order; a line
// without "=", which no lookup finds, and comments are left out.
std::vector<IniName> ListIniNames(std::string_view content);

// The value of |key| in the first section named |section| of |content|:
// decoded as UTF-8 (a byte outside valid UTF-8 taken as Windows-1252),
// blanks around it trimmed and one pair of matching enclosing quotes (' or
// ") dropped. Names compare without regard to ASCII letter case and blanks
// around them. Lines starting with ";" are comments. nullopt when the
// section or the key is missing. The value is not cut.
std::optional<std::string> FindIniValue(std::string_view content,
                                        std::string_view section,
                                        std::string_view key);

// |content| with |key| of |section| set to |value|:
// - an existing key (its first line in the first matching section) keeps
//   everything of its line up to and including "=" and its line end; the
//   value after "=" is replaced;
// - a missing key is added after the last entry line of the section (after
//   its header when it has none), before the comments and blank lines that
//   end the section;
// - a missing section is added at the end with its header and the key line.
// Added lines end like the first line of |content| that has a line end
// (CR LF, LF or CR), with CR LF when none has; where that is a lone CR and
// the line after the added one begins with LF, it is CR LF, which keeps
// that line apart. A value holding a line break is stored up to that
// break, so that it cannot add lines of its own.
// Every byte of the other lines stays as it was.
std::string WithIniValue(std::string_view content, std::string_view section,
                         std::string_view key, std::string_view value);

// |text| (UTF-8) cut to at most |max_units| UTF-16 code units, never inside
// a character.
std::string CutToUtf16Units(std::string text, std::size_t max_units);

}  // namespace torvalin

#endif  // TORVALIN_SETTINGS_INI_DOCUMENT_H_
