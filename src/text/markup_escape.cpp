/*
 * Escapes text for XML, HTML and JSON over one shared loop that decodes UTF-8 and hands on each
 * character with its bytes. Ill-formed input is thus replaced in one place, and the callers decide
 * only what to escape, drop or copy.
 */
#include "text/markup_escape.h"

#include <cstdio>

#include "platform/text_encoding.h"

namespace torvalin {

namespace {

enum class Markup { kXml, kHtml };

bool XmlForbids(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE ||
         c == 0xFFFF;
}

// Noncharacters: U+FDD0..U+FDEF and the last two code points of each plane.
bool IsNoncharacter(char32_t c) {
  // The mask ignores the lowest bit and the plane, so U+1FFFE and U+1FFFF both match.
  return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

bool HtmlForbids(char32_t c) {
  return XmlForbids(c) || (c >= 0x7F && c <= 0x9F) || IsNoncharacter(c);
}

// Calls |append(code_point, bytes)| for each character of |text|, with
// U+FFFD and its UTF-8 for each maximal ill-formed subpart.
template <typename Append>
void ForEachCharacter(std::string_view text, Append append) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::size_t i = 0;
  while (i < text.size()) {
    const Utf8Character character = DecodeUtf8Character(text.substr(i));
    append(character.code_point,
           character.valid ? text.substr(i, character.length) : kReplacement);
    // An ill-formed sequence must have a length of at least 1 too, or the loop would not end.
    i += character.length;
  }
}

std::string MarkupEscape(std::string_view text, Markup markup) {
  std::string out;
  out.reserve(text.size());
  ForEachCharacter(text, [&out, markup](char32_t c, std::string_view bytes) {
    switch (c) {
      case '&':
        out += "&amp;";
        return;
      case '<':
        out += "&lt;";
        return;
      case '>':
        out += "&gt;";
        return;
      case '"':
        out += "&quot;";
        return;
      case '\'':
        // HTML 4 has no &apos;.
        out += markup == Markup::kXml ? "&apos;" : "&#39;";
        return;
    }
    // U+FFFD is forbidden by neither test, so a replaced sequence stays visible while a forbidden
    // character leaves no trace.
    const bool forbidden =
        markup == Markup::kXml ? XmlForbids(c) : HtmlForbids(c);
    if (!forbidden) out += bytes;
  });
  return out;
}

}  // namespace

std::string XmlEscape(std::string_view text) {
  return MarkupEscape(text, Markup::kXml);
}

std::string HtmlEscape(std::string_view text) {
  return MarkupEscape(text, Markup::kHtml);
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  ForEachCharacter(text, [&out](char32_t c, std::string_view bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x",
                    static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += bytes;
    }
  });
  return out + "\"";
}

}  // namespace torvalin
