// Texts with blanks, "{date}", that a translation may put in its own order
// and that are filled in after it: the page's and the chart's sentences.
#ifndef TORVALIN_TEXT_FILLED_IN_H_
#define TORVALIN_TEXT_FILLED_IN_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace torvalin {

// A blank of a text and what fills it: {"date", "17.12.2026"} for
// "{date}".
struct Blank {
  std::string_view name;
  std::string value;
};

// |text| with each "{name}" of |blanks| filled in, so that a translation
// may put them in its own order; other braces stay as they are.
std::string FilledIn(std::string_view text,
                     std::initializer_list<Blank> blanks);

}  // namespace torvalin

#endif  // TORVALIN_TEXT_FILLED_IN_H_
