// Which of its languages the page speaks to a browser: the one
// [SERVE] Language fixes, else the first of them its Accept-Language
// names by preference (q-values), else English.
#ifndef TORVALIN_DASHBOARD_PAGE_LANGUAGE_H_
#define TORVALIN_DASHBOARD_PAGE_LANGUAGE_H_

#include <optional>
#include <string_view>

#include "text/language_forms.h"

namespace torvalin {

// The language of |accept_language| (an Accept-Language header's value):
// of the ranges whose primary tag is en, de or nl ("de-AT" is de), the
// one with the highest q-value, the first of equals; q=0 and a q-value
// that is no number rule a range out; "*" names none. None when no range
// names one.
std::optional<Language> AcceptedLanguage(std::string_view accept_language);

// |fixed| when set, else AcceptedLanguage, else English.
Language ChoosePageLanguage(std::optional<Language> fixed,
                            std::string_view accept_language);

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_PAGE_LANGUAGE_H_
