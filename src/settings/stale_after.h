// The value of [COLLECT] StaleAfter (and of --stale-after): the most days
// the newest good value may be old. The checks after a run take the days;
// the settings layer reads them.
#ifndef TORVALIN_SETTINGS_STALE_AFTER_H_
#define TORVALIN_SETTINGS_STALE_AFTER_H_

#include <optional>
#include <string_view>

namespace torvalin {

// The number of days of a "StaleAfter" text: a whole number from 1 on,
// ASCII digits only; nullopt for any other text.
std::optional<long long> ParseStaleAfter(std::string_view text);

}  // namespace torvalin

#endif  // TORVALIN_SETTINGS_STALE_AFTER_H_
