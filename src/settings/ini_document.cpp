/*
 * Finds, sets and lists the values of an INI text held in memory. ParseLines first cuts the
 * content into Line records, which hold byte offsets and views into the caller's text, so that
 * text must outlive them. FindSection and FindKey search these records, taking the first match
 * after decoding the file's names and ignoring ASCII case. An edit copies the bytes around the
 * changed spot as they are, so comments, blank lines and line ends elsewhere survive.
 */
#include "settings/ini_document.h"

#include <vector>

#include "platform/ascii.h"
#include "platform/text_encoding.h"

namespace torvalin {

namespace {

// The blanks that the profile-file functions trim around names and values.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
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
  // Tells "key=", which has an empty value, from a bare "key", which has none.
  bool has_value = false;
};

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Takes CR LF, a lone CR or a lone LF as one line end. With |begin| inside |content|, |next| is
// always past |begin|, which is what lets the loop in ParseLines finish.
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
  // A byte order mark left in place would hide a "[" in the first line and turn that header into
  // an entry.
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
      // |body| is still a view into |content|, so the pointer difference is its offset. For "  a =
      // 5" starting at 10, the body is at 12 and "=" at 2 within it, giving 15.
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

// The next header ends the range even if it repeats the name, so a second section of that name is
// never searched. When the section is absent the range spans every line, so callers must test
// |header| before using FindKey.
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
    if (EqualsIgnoringAsciiCase(DecodeUtf8OrWindows1252(lines[i].name),
                                wanted)) {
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
        EqualsIgnoringAsciiCase(DecodeUtf8OrWindows1252(lines[i].name), wanted))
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

// Keeps a value on its one line: "a\r\nb" gives "a", and without a break the whole value stays.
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
  // The size test keeps a lone quote from counting as both ends of a pair. Only one pair is
  // removed, and blanks inside it stay.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return DecodeUtf8OrWindows1252(value);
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
    // Without this, the new header would be joined to an unfinished last line.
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
    // Everything up to and including "=" stays, and the rest of the line is replaced: "Key = 5"
    // set to 7 becomes "Key =7".
    result.append(content.substr(0, line.value_begin));
    result.append(UpToLineBreak(value));
    result.append(content.substr(line.end));
    return result;
  }

  // The new key goes after the section's last entry, or after its header if it has none, so blank
  // lines and comments before the next section stay below it. Adding y=2 to "[A]", "x=1", "",
  // "[B]" puts it right after "x=1".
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

// Numbers count from 1 and include blank and comment lines. A header is listed with an empty key,
// and keys above the first header have an empty section.
std::vector<IniName> ListIniNames(std::string_view content) {
  std::vector<IniName> names;
  std::string section;
  std::size_t number = 0;
  for (const Line& line : ParseLines(content)) {
    ++number;
    if (line.kind == LineKind::kSection) {
      section = DecodeUtf8OrWindows1252(line.name);
      names.push_back({number, section, ""});
    } else if (line.kind == LineKind::kEntry && line.has_value) {
      names.push_back({number, section, DecodeUtf8OrWindows1252(line.name)});
    }
  }
  return names;
}

// The limit counts UTF-16 units while resize counts bytes: a character beyond U+FFFF takes four
// bytes here but two units.
std::string CutToUtf16Units(std::string text, std::size_t max_units) {
  text.resize(Utf8PrefixWithinUtf16Units(text, max_units));
  return text;
}

}  // namespace torvalin
