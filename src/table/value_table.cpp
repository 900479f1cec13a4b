/*
 * Holds a text as lines without their ends and tells whether a word stands in it whole, whatever
 * its ASCII case. Searches for a word that begins and ends in word characters use a set of
 * lower-cased candidates of a single length. ContainsWord builds that set when the length changes,
 * AppendLine keeps it current and Clear drops it.
 */
#include "table/value_table.h"

#include "platform/ascii.h"
#include "text/value_text.h"

namespace torvalin {

namespace {

// Word characters: ASCII letters and digits, "_", and every byte of a
// character outside ASCII (so "é2024-03-04" is no whole-word match).
bool IsWordByte(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z') || byte == '_' || byte >= 0x80;
}

bool ContainsWholeWord(std::string_view text, std::string_view word) {
  if (word.empty() || word.size() > text.size()) return false;
  const char first = AsciiLower(word[0]);
  for (size_t start = 0; start + word.size() <= text.size(); ++start) {
    if (AsciiLower(text[start]) != first) continue;
    if (!EqualsIgnoringAsciiCase(word, text.substr(start, word.size()))) {
      continue;
    }
    const size_t end = start + word.size();
    if (start > 0 && IsWordByte(text[start - 1])) continue;
    if (end < text.size() && IsWordByte(text[end])) continue;
    return true;
  }
  return false;
}

}  // namespace

void ValueTable::Clear() {
  lines_.clear();
  index_length_ = 0;
  index_.clear();
}

void ValueTable::AppendLine(std::string line) {
  lines_.push_back(std::move(line));
  // A length of 0 means no index yet; the next ContainsWord then indexes every line.
  if (index_length_ != 0) IndexLine(lines_.back());
}

void ValueTable::AppendRow(std::string_view date_text, long double value,
                           std::string_view decimal_separator) {
  std::string row(date_text);
  row += ';';
  row += FormatValueText(value, decimal_separator);
  AppendLine(std::move(row));
}

// Candidates may span separators: with length 4, "2024-03-04;5" gives "2024" and "04;5", but not
// "3-04", which follows a digit.
void ValueTable::IndexLine(std::string_view line) const {
  const std::size_t length = index_length_;
  if (line.size() < length) return;
  for (std::size_t start = 0; start + length <= line.size(); ++start) {
    const std::size_t end = start + length;
    if (!IsWordByte(line[start]) || !IsWordByte(line[end - 1])) continue;
    if (start > 0 && IsWordByte(line[start - 1])) continue;
    if (end < line.size() && IsWordByte(line[end])) continue;
    index_.insert(AsciiLowerCopy(line.substr(start, length)));
  }
}

bool ValueTable::ContainsWord(std::string_view word) const {
  // A word holding a line end can only be found across lines.
  if (word.find_first_of("\r\n") != std::string_view::npos) {
    return ContainsWholeWord(Text(), word);
  }
  // Such a word can only stand where a word of the text begins, so the
  // index holds no more entries than the text has words.
  if (!word.empty() && IsWordByte(word.front()) && IsWordByte(word.back())) {
    // Only one length is held, so searches alternating between two lengths pass over all lines
    // each time.
    if (index_length_ != word.size()) {
      index_length_ = word.size();
      index_.clear();
      for (const std::string& line : lines_) IndexLine(line);
    }
    return index_.contains(AsciiLowerCopy(word));
  }
  // Left for words with a non-word character at either end, which the index never holds; an empty
  // word is found nowhere.
  for (const std::string& line : lines_) {
    if (ContainsWholeWord(line, word)) return true;
  }
  return false;
}

std::string ValueTable::Text() const {
  size_t size = 0;
  for (const std::string& line : lines_) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void ValueTable::SetText(std::string_view text) {
  Clear();
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Needs no IndexLine, as Clear has set the index length to 0.
    lines_.emplace_back(line);
    // The last line had no LF; going on would remove npos + 1, which is 0 bytes, and loop forever.
    // A text ending in LF gets no extra empty line.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace torvalin
