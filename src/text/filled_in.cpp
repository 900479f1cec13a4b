/*
 * Fills in the blanks in one pass from left to right, so braces inside a filled-in value are never
 * read as blanks.
 */
#include "text/filled_in.h"

namespace torvalin {

std::string FilledIn(std::string_view text,
                     std::initializer_list<Blank> blanks) {
  std::string result;
  while (!text.empty()) {
    const std::size_t open = text.find('{');
    result += text.substr(0, open);
    if (open == std::string_view::npos) break;
    text.remove_prefix(open);
    const std::size_t close = text.find('}');
    const Blank* blank = nullptr;
    if (close != std::string_view::npos) {
      for (const Blank& candidate : blanks) {
        if (text.substr(1, close - 1) == candidate.name) blank = &candidate;
      }
    }
    // Only the brace is kept and the search goes on right behind it, so "{{date}" still fills in
    // the date.
    if (blank == nullptr) {
      result += '{';
      text.remove_prefix(1);
      continue;
    }
    result += blank->value;
    text.remove_prefix(close + 1);
  }
  return result;
}

}  // namespace torvalin
