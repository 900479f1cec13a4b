// UTF-8 decoded by the bits as its definition states it, for the tests of
// the program's own decoders and of texts that must stay valid UTF-8: the
// bits of each character decoded, then overlong forms, surrogates and code
// points above U+10FFFF rejected.
#ifndef TORVALIN_TESTS_SUPPORT_UTF8_REFERENCE_H_
#define TORVALIN_TESTS_SUPPORT_UTF8_REFERENCE_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace torvalin::testing {

struct DecodedCharacter {
  char32_t code_point = 0;
  std::size_t length = 0;  // its bytes
};

// The character that |bytes| begins with; nullopt when they begin with
// none (or are empty).
inline std::optional<DecodedCharacter> DecodeCharacter(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return DecodedCharacter{lead, 1};
  std::size_t length;
  char32_t code_point;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code_point = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code_point = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code_point = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  if (code_point < minimum || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  return DecodedCharacter{code_point, length};
}

// The length of the character that |bytes| begins with; 0 when none.
inline std::size_t DecodedCharacterLength(std::string_view bytes) {
  const std::optional<DecodedCharacter> character = DecodeCharacter(bytes);
  return character ? character->length : 0;
}

// The code points of |text|; nullopt when it is not valid UTF-8.
inline std::optional<std::vector<char32_t>> CodePoints(std::string_view text) {
  std::vector<char32_t> code_points;
  while (!text.empty()) {
    const std::optional<DecodedCharacter> character = DecodeCharacter(text);
    if (!character) return std::nullopt;
    code_points.push_back(character->code_point);
    text.remove_prefix(character->length);
  }
  return code_points;
}

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_SUPPORT_UTF8_REFERENCE_H_
