// The sections and keys of a settings file that no command reads: a
// mistyped name ("[COLECT]") would otherwise be passed over in silence,
// and the value under it with it. Each is a warning, with the known name
// it is nearest to.
#ifndef TORVALIN_SETTINGS_SETTING_NAMES_H_
#define TORVALIN_SETTINGS_SETTING_NAMES_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ini_document.h"

namespace torvalin {

// A line "warning: PATH line N: unknown section [X]" or "... unknown key K
// in section [S]" for every header of |names| that kSettingTable lacks and
// every key under a known header that its section lacks (names compare as
// the lookups do, without regard to letter case); the keys under an
// unknown header go with its line. Each ends "; did you mean '[COLLECT]'?"
// (a key: "'CollectAt'", or "'[COLLECT] StaleAfter'" for one of another
// section) where a known name is near. |config_path| names the file.
std::vector<std::string> UnknownSettingWarnings(std::span<const IniName> names,
                                                std::string_view config_path);

}  // namespace torvalin

#endif  // TORVALIN_SETTINGS_SETTING_NAMES_H_
