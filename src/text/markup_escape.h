// The escapes that put any text into the report's SVG, HTML and JSON: each
// gives valid UTF-8 that its format reads back as the text, whatever bytes
// the text holds (a file name need not be UTF-8).
#ifndef TORVALIN_TEXT_MARKUP_ESCAPE_H_
#define TORVALIN_TEXT_MARKUP_ESCAPE_H_

#include <string>
#include <string_view>

namespace torvalin {

// All three replace each ill-formed UTF-8 sequence (a stray byte, an
// overlong form, a surrogate, a code point above U+10FFFF) by U+FFFD, one
// for each maximal subpart as Unicode recommends.

// |text| for XML 1.0 character data and attribute values: "&", "<", ">",
// '"' and "'" as entities; the characters XML 1.0 forbids (C0 controls but
// tab, LF and CR; U+FFFE, U+FFFF) left out.
std::string XmlEscape(std::string_view text);

// |text| for HTML text and quoted attribute values: "&", "<", ">", '"' and
// "'" as character references; left out are the characters XmlEscape
// leaves out and those HTML counts as parse errors (DEL, C1 controls,
// noncharacters), so the text is also valid XHTML.
std::string HtmlEscape(std::string_view text);

// |text| as a JSON string, quotes included: '"' and "\" escaped by "\",
// C0 controls written as \u00XX, every other character as it is.
std::string JsonString(std::string_view text);

}  // namespace torvalin

#endif  // TORVALIN_TEXT_MARKUP_ESCAPE_H_
