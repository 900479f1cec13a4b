// The text encodings of the program's files: UTF-8, with every byte that is
// no valid UTF-8 taken as Windows-1252, and the UTF-16 code units in which
// Windows measures texts.
#ifndef TORVALIN_PLATFORM_TEXT_ENCODING_H_
#define TORVALIN_PLATFORM_TEXT_ENCODING_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace torvalin {

// Length of the valid UTF-8 character at the start of |bytes| (1 for
// ASCII), or 0 when the bytes there form none: |bytes| empty, a byte that
// cannot lead, a missing or wrong continuation byte, an overlong form, a
// surrogate or a code point above U+10FFFF.
std::size_t Utf8CharacterLength(std::string_view bytes);

// The first character of |bytes| (not empty) read as UTF-8. When the bytes
// there form none, |valid| is false and |length| spans the maximal subpart
// (the longest start of a well-formed sequence, at least one byte), which
// Unicode replaces by one U+FFFD.
struct Utf8Character {
  char32_t code_point = 0;  // U+FFFD when not valid
  std::size_t length = 0;
  bool valid = false;
};
Utf8Character DecodeUtf8Character(std::string_view bytes);

// The character of |byte| in Windows-1252. The five bytes that code page
// leaves undefined keep their own code (C1 controls), as Windows'
// conversion does.
char32_t Windows1252CodePoint(unsigned char byte);

// Appends |code_point| (up to U+10FFFF, no surrogate) in UTF-8 to |out|.
void AppendUtf8(char32_t code_point, std::string& out);

// Appends |bytes| to |out| as valid UTF-8: each valid UTF-8 character as
// it is, each other byte as its Windows-1252 character.
void AppendUtf8OrWindows1252(std::string_view bytes, std::string& out);

// |bytes| decoded as AppendUtf8OrWindows1252 does; the result is valid
// UTF-8.
std::string DecodeUtf8OrWindows1252(std::string_view bytes);

// The number of UTF-16 code units of |utf8|: one for each byte that is not
// a continuation byte (10xxxxxx), two for each that leads a four-byte
// character.
std::size_t Utf16UnitCount(std::string_view utf8);

// The length in bytes of the longest start of |utf8| that takes at most
// |max_units| UTF-16 code units, counted as Utf16UnitCount does, and does
// not end inside a character.
std::size_t Utf8PrefixWithinUtf16Units(std::string_view utf8,
                                       std::size_t max_units);

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_TEXT_ENCODING_H_
