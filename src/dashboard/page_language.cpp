/*
 * Picks the page's language by walking the header one comma-separated range at a time and keeping
 * the best match so far. Each range is split into a tag, looked up by its part before "-", and
 * parameters, from which QOf and QValue read the preference. The helpers work on views into the
 * header, and a malformed range is passed over without ending the walk.
 */
#include "dashboard/page_language.h"

#include <cstddef>

namespace torvalin {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// A qvalue in thousandths ("1", "0.8", "0.125"); none for any other text.
std::optional<int> QValue(std::string_view text) {
  // Whole numbers keep the comparison exact: "0.125" adds 100, 20 and 5 to 0 and gives 125. Five
  // characters allow three decimals, and "1.5" comes to 1500 and fails the last check.
  if (text.empty() || (text[0] != '0' && text[0] != '1')) return std::nullopt;
  int thousandths = (text[0] - '0') * 1000;
  if (text.size() > 1) {
    if (text[1] != '.' || text.size() > 5) return std::nullopt;
    int scale = 100;
    for (const char c : text.substr(2)) {
      if (c < '0' || c > '9') return std::nullopt;
      thousandths += (c - '0') * scale;
      scale /= 10;
    }
  }
  if (thousandths > 1000) return std::nullopt;
  return thousandths;
}

// The q-value of a range's parameters (";q=0.8"), 1000 without one.
std::optional<int> QOf(std::string_view parameters) {
  int q = 1000;
  while (!parameters.empty()) {
    const std::size_t end = parameters.find(';');
    const std::string_view parameter = Trimmed(parameters.substr(0, end));
    parameters.remove_prefix(end == std::string_view::npos ? parameters.size()
                                                           : end + 1);
    // Blanks around "=" are allowed, and a longer name that begins with q is passed over, as no
    // "=" follows the q.
    if (parameter.size() >= 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
        Trimmed(parameter.substr(1)).starts_with('=')) {
      const std::string_view value =
          Trimmed(Trimmed(parameter.substr(1)).substr(1));
      const std::optional<int> parsed = QValue(value);
      if (!parsed) return std::nullopt;
      q = *parsed;
    }
  }
  return q;
}

}  // namespace

std::optional<Language> AcceptedLanguage(std::string_view accept_language) {
  std::optional<Language> best;
  int best_q = 0;
  while (!accept_language.empty()) {
    const std::size_t end = accept_language.find(',');
    const std::string_view range = accept_language.substr(0, end);
    accept_language.remove_prefix(
        end == std::string_view::npos ? accept_language.size() : end + 1);
    const std::size_t parameters = range.find(';');
    const std::string_view tag = Trimmed(range.substr(0, parameters));
    const std::optional<Language> language =
        LanguageOfCode(tag.substr(0, tag.find('-')));
    if (!language) continue;
    const std::optional<int> q = QOf(parameters == std::string_view::npos
                                         ? std::string_view()
                                         : range.substr(parameters + 1));
    // Starting from 0 and asking for strictly more rules out q=0 and lets the first of equals win:
    // "de;q=0.5, nl;q=0.8, en;q=0.8" gives Dutch.
    if (q && *q > best_q) {
      best = language;
      best_q = *q;
    }
  }
  return best;
}

Language ChoosePageLanguage(std::optional<Language> fixed,
                            std::string_view accept_language) {
  if (fixed) return *fixed;
  return AcceptedLanguage(accept_language).value_or(Language::kEnglish);
}

}  // namespace torvalin
