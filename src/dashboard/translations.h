// The page's texts in German and Dutch: gettext PO files under po/, one
// per language, whose bytes the build embeds (cmake/embed_file.cmake),
// read once into a catalogue. A text of the page is marked by writing it
// as Tr(language, "English text"); the tests hold the marked texts
// against the PO files both ways.
#ifndef TORVALIN_DASHBOARD_TRANSLATIONS_H_
#define TORVALIN_DASHBOARD_TRANSLATIONS_H_

#include <string>
#include <string_view>
#include <vector>

#include "text/filled_in.h"
#include "text/language_forms.h"

namespace torvalin {

// One entry of a PO file: its msgid and msgstr, unescaped, and the line
// its msgid stands on. A fuzzy entry counts as untranslated, as msgfmt
// takes it.
struct PoEntry {
  std::string english;
  std::string translated;  // empty: untranslated
  int line = 0;
};

// The entries of a PO file's text in their order, the header (the empty
// msgid) left out. Comments other than the fuzzy flag are passed over.
// Throws std::invalid_argument "LINE: WHAT" for a text PO does not allow.
std::vector<PoEntry> ParsePoFile(std::string_view text);

// |english| in |language|: itself in English, and where a PO file lacks
// it (which the tests do not let happen for a marked text).
std::string_view Tr(Language language, std::string_view english);

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_TRANSLATIONS_H_
