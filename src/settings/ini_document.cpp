#include "settings/ini_document.h"

#include <vector>

namespace torvalin {

namespace {

// The characters of 0x80..0x9F in Windows-1252; the five bytes it leaves
// undefined map to the control characters of the same code, as Windows
// does. Every other byte is the character of its own code.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Windows1252Char(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kWindows1252High[byte - 0x80];
  return byte;
}

// Length of the valid UTF-8 sequence starting at |pos| and its character,
// or 0 when the bytes there are no valid sequence (overlong forms,
// surrogates and codes above U+10FFFF are not valid).
std::size_t Utf8Sequence(std::string_view bytes, std::size_t pos,
                         char32_t* character) {
  unsigned char lead = static_cast<unsigned char>(bytes[pos]);
  if (lead < 0x80) {
    *character = lead;
    return 1;
  }
  std::size_t length;
  char32_t code;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (pos + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(bytes[pos + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  *character = code;
  return length;
}

void AppendUtf8(char32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// |bytes| as valid UTF-8: valid sequences kept, every other byte replaced
// by its Windows-1252 character.
std::string DecodeLenient(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t character;
    std::size_t length = Utf8Sequence(bytes, pos, &character);
    if (length == 0) {
      AppendUtf8(Windows1252Char(static_cast<unsigned char>(bytes[pos])),
                 &text);
      pos += 1;
    } else {
      text.append(bytes.substr(pos, length));
      pos += length;
    }
  }
  return text;
}

// The blanks that the profile-file functions trim around names and values.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// Names match without regard to ASCII letter case; bytes of other
// characters must be equal.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

enum class LineKind { kBlank, kComment, kSection, kEntry };

// One line of the file: its bytes [begin, end), its line end up to |next|,
// and for a section header or an entry the parts the lookups need.
struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;
  LineKind kind = LineKind::kBlank;
  std::string_view name;        // section or key name, trimmed, raw bytes
  std::size_t value_begin = 0;  // just after "=", for an entry with one
  bool has_value = false;
};

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

Line ParseLine(std::string_view content, std::size_t begin) {
  Line line;
  line.begin = begin;
  std::size_t end = begin;
  while (end < content.size() && content[end] != '\r' && content[end] != '\n')
    ++end;
  line.end = end;
  if (end < content.size()) {
    line.next = end + 1;
    if (content[end] == '\r' && line.next < content.size() &&
        content[line.next] == '\n')
      ++line.next;
  } else {
    line.next = end;
  }

  std::string_view text = content.substr(begin, end - begin);
  if (begin == 0 && text.starts_with(kUtf8ByteOrderMark))
    text.remove_prefix(kUtf8ByteOrderMark.size());
  std::string_view body = Trimmed(text);
  if (body.empty()) {
    line.kind = LineKind::kBlank;
  } else if (body.front() == ';') {
    line.kind = LineKind::kComment;
  } else if (body.front() == '[' && body.find(']') != std::string_view::npos) {
    line.kind = LineKind::kSection;
    line.name = Trimmed(body.substr(1, body.find(']') - 1));
  } else {
    line.kind = LineKind::kEntry;
    std::size_t equals = body.find('=');
    if (equals == std::string_view::npos) {
      line.name = body;
    } else {
      line.name = Trimmed(body.substr(0, equals));
      line.has_value = true;
      line.value_begin =
          static_cast<std::size_t>(body.data() - content.data()) + equals + 1;
    }
  }
  return line;
}

std::vector<Line> ParseLines(std::string_view content) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    lines.push_back(ParseLine(content, pos));
    pos = lines.back().next;
  }
  return lines;
}

bool HasLineEnd(const Line& line) { return line.next > line.end; }

// The lines of the first section named |section|: [first, last) indexes of
// |lines| after its header, with |header| its own index; npos if absent.
struct SectionRange {
  std::size_t header = std::string_view::npos;
  std::size_t first = 0;
  std::size_t last = 0;
};

SectionRange FindSection(const std::vector<Line>& lines,
                         std::string_view section) {
  SectionRange range;
  std::string wanted(Trimmed(section));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != LineKind::kSection) continue;
    if (range.header != std::string_view::npos) {
      range.last = i;
      return range;
    }
    if (SameName(DecodeLenient(lines[i].name), wanted)) {
      range.header = i;
      range.first = i + 1;
    }
  }
  range.last = lines.size();
  return range;
}

// Index in |lines| of the first entry with a value named |key| within
// |range|; npos when there is none.
std::size_t FindKey(const std::vector<Line>& lines, const SectionRange& range,
                    std::string_view key) {
  std::string wanted(Trimmed(key));
  for (std::size_t i = range.first; i < range.last; ++i) {
    if (lines[i].kind == LineKind::kEntry && lines[i].has_value &&
        SameName(DecodeLenient(lines[i].name), wanted))
      return i;
  }
  return std::string_view::npos;
}

std::string_view FirstLineEnd(std::string_view content,
                              const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    if (HasLineEnd(line)) return content.substr(line.end, line.next - line.end);
  }
  return "\r\n";
}

std::string_view UpToLineBreak(std::string_view value) {
  return value.substr(0, value.find_first_of("\r\n"));
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view content,
                                        std::string_view section,
                                        std::string_view key) {
  std::vector<Line> lines = ParseLines(content);
  SectionRange range = FindSection(lines, section);
  if (range.header == std::string_view::npos) return std::nullopt;
  std::size_t index = FindKey(lines, range, key);
  if (index == std::string_view::npos) return std::nullopt;

  const Line& line = lines[index];
  std::string_view value =
      Trimmed(content.substr(line.value_begin, line.end - line.value_begin));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return DecodeLenient(value);
}

std::string WithIniValue(std::string_view content, std::string_view section,
                         std::string_view key, std::string_view value) {
  std::vector<Line> lines = ParseLines(content);
  std::string_view line_end = FirstLineEnd(content, lines);
  std::string key_line(Trimmed(key));
  key_line += '=';
  key_line += UpToLineBreak(value);

  std::string result;
  result.reserve(content.size() + key_line.size() + section.size() + 8);
  SectionRange range = FindSection(lines, section);

  if (range.header == std::string_view::npos) {
    result.append(content);
    if (!lines.empty() && !HasLineEnd(lines.back())) result.append(line_end);
    result += '[';
    result.append(Trimmed(section));
    result += ']';
    result.append(line_end);
    result.append(key_line);
    result.append(line_end);
    return result;
  }

  std::size_t index = FindKey(lines, range, key);
  if (index != std::string_view::npos) {
    const Line& line = lines[index];
    result.append(content.substr(0, line.value_begin));
    result.append(UpToLineBreak(value));
    result.append(content.substr(line.end));
    return result;
  }

  std::size_t after = range.header;
  for (std::size_t i = range.first; i < range.last; ++i) {
    if (lines[i].kind == LineKind::kEntry) after = i;
  }
  const Line& previous = lines[after];
  result.append(content.substr(0, previous.next));
  if (!HasLineEnd(previous)) result.append(line_end);
  result.append(key_line);
  const std::string_view rest = content.substr(previous.next);
  // A lone CR in front of a line that begins with LF would join the two
  // into one CR LF and swallow that empty line.
  result.append(line_end == "\r" && rest.starts_with('\n') ? "\r\n" : line_end);
  result.append(rest);
  return result;
}

std::string CutToUtf16Units(std::string text, std::size_t max_units) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = lead < 0x80   ? 1
                         : lead < 0xE0 ? 2
                         : lead < 0xF0 ? 3
                                       : 4;
    // A character beyond the Basic Multilingual Plane takes a surrogate
    // pair; it is dropped whole when only its first half would fit.
    std::size_t needed = length == 4 ? 2 : 1;
    if (units + needed > max_units) break;
    units += needed;
    pos += length;
  }
  if (pos < text.size()) text.resize(pos);
  return text;
}

}  // namespace torvalin
