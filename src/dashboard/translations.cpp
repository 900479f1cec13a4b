/*
 * Answers the page's texts in German and Dutch out of PO texts built into the program. ParsePoFile
 * walks such a text line by line and collects its entries, a Catalogue sorts them by their English
 * for a binary search, and Tr picks the catalogue of the language. Both catalogues are made on the
 * first call of Tr, whatever language it asks for, so a malformed PO text shows there as
 * std::invalid_argument with its line number.
 */
#include "dashboard/translations.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace torvalin {

namespace embedded {
std::string_view GermanPo();
std::string_view DutchPo();
}  // namespace embedded

namespace {

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() &&
         (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    line.remove_prefix(1);
  }
  return line;
}

[[noreturn]] void Fail(int line, const std::string& what) {
  throw std::invalid_argument(std::to_string(line) + ": " + what);
}

// The text of one quoted PO string, "…" with C's escapes.
std::string Unquoted(std::string_view quoted, int line) {
  // A lone quote is its own first and last character, so the size is asked too.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
    Fail(line, "a string in quotes was expected");
  }
  quoted = quoted.substr(1, quoted.size() - 2);
  std::string text;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    char c = quoted[i];
    if (c == '"') Fail(line, "a quote inside a string needs a backslash");
    if (c == '\\') {
      // Stepping onto the escaped character here keeps the quote check above from seeing it: \"
      // gives a quote, a bare one is an error.
      if (++i == quoted.size()) Fail(line, "a string ends in a backslash");
      switch (quoted[i]) {
        case 'n':
          c = '\n';
          break;
        case 't':
          c = '\t';
          break;
        case '"':
        case '\\':
          c = quoted[i];
          break;
        default:
          Fail(line, "unknown escape \\" + std::string(1, quoted[i]));
      }
    }
    text += c;
  }
  return text;
}

struct Catalogue {
  std::vector<PoEntry> entries;  // sorted by their English

  explicit Catalogue(std::string_view po) : entries(ParsePoFile(po)) {
    std::ranges::sort(entries, {}, &PoEntry::english);
  }

  // The view points into the catalogue or is |english| itself, so in the second case it lives no
  // longer than the caller's text.
  std::string_view Find(std::string_view english) const {
    const auto found =
        std::ranges::lower_bound(entries, english, {}, &PoEntry::english);
    if (found == entries.end() || found->english != english ||
        found->translated.empty()) {
      return english;
    }
    return found->translated;
  }
};

}  // namespace

std::vector<PoEntry> ParsePoFile(std::string_view text) {
  std::vector<PoEntry> entries;
  PoEntry entry;
  bool fuzzy = false;
  // Where the continuation lines of a string go: none, msgid, msgstr.
  std::string* open = nullptr;
  bool has_id = false;
  bool has_str = false;
  // Closes the entry being read and starts a blank one. The header goes because its msgid is
  // empty; a fuzzy entry stays but loses its translation, so Find falls back to the English.
  auto finish = [&] {
    if (has_id && !has_str) Fail(entry.line, "msgid without msgstr");
    if (has_id && !entry.english.empty()) {
      if (fuzzy) entry.translated.clear();
      entries.push_back(std::move(entry));
    }
    entry = PoEntry{};
    fuzzy = has_id = has_str = false;
    open = nullptr;
  };
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    // The last line may lack its line end; then all that is left goes, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.empty()) {
      open = nullptr;
      continue;
    }
    if (line.starts_with("#")) {
      // A comment after a msgstr belongs to the next entry: without closing here, its fuzzy flag
      // would clear the translation before it.
      if (has_str) finish();
      if (line.starts_with("#,") &&
          line.find("fuzzy") != std::string_view::npos) {
        fuzzy = true;
      }
      continue;
    }
    if (line.starts_with("\"")) {
      if (open == nullptr) Fail(number, "a string belongs to no msgid");
      *open += Unquoted(line, number);
    } else if (line.starts_with("msgid ")) {
      if (has_id) finish();
      has_id = true;
      entry.line = number;
      entry.english = Unquoted(Trimmed(line.substr(6)), number);
      open = &entry.english;
    } else if (line.starts_with("msgstr ")) {
      if (!has_id || has_str) Fail(number, "msgstr without its msgid");
      has_str = true;
      entry.translated = Unquoted(Trimmed(line.substr(7)), number);
      open = &entry.translated;
    } else {
      Fail(number, "only msgid, msgstr, strings and comments are read here");
    }
  }
  // No msgid follows the last entry to close it.
  finish();
  return entries;
}

std::string_view Tr(Language language, std::string_view english) {
  // Read once, and never changed after: a constant the first call makes.
  static const std::array<Catalogue, 2> catalogues = {
      Catalogue(embedded::GermanPo()), Catalogue(embedded::DutchPo())};
  switch (language) {
    case Language::kEnglish:
      break;
    case Language::kGerman:
      return catalogues[0].Find(english);
    case Language::kDutch:
      return catalogues[1].Find(english);
  }
  return english;
}

}  // namespace torvalin
