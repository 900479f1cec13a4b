// Where torvalin-cli takes the run's four texts (and the age its newest
// value may reach) from: its options first, then the settings file, then
// the defaults.
#ifndef TORVALIN_CLI_CLI_SETTINGS_H_
#define TORVALIN_CLI_CLI_SETTINGS_H_

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "collection/collection_run.h"
#include "settings/setting_resolver.h"

namespace torvalin::cli {

struct ResolvedSettings {
  std::string config_path;             // the settings file consulted
  std::string config_reason;           // why that one, in a few words
  std::array<SettingChoice, 4> items;  // in key order
  // [COLLECT] StaleAfter, as given; empty: the run's age is not checked.
  SettingChoice stale_after;
  // The settings file's sections and keys that no command reads
  // (UnknownSettingWarnings).
  std::vector<std::string> warnings;

  RunSettings ToRunSettings() const;

  // The days of |stale_after|; nullopt when none is set. Throws UsageError
  // naming the option, or the key and the file, for a text that is no
  // whole number of days from 1 on.
  std::optional<long long> StaleAfterDays() const;

  // Why the run cannot convert its day count, naming the option or the
  // key and the file ("option --days needs a whole number of days, not
  // 'abc'"); empty when it converts.
  std::string DayCountFault() const;

  // Throws UsageError with DayCountFault() for a count given as --days,
  // which is bad usage; a count from the settings file fails the run
  // (EConvertError), as the window's does.
  void CheckDayCountOption() const;
};

// Options given on |line| win; the rest come from |line.config| or, without
// it, the settings file the window uses too (ConfigFilePath); keys missing
// there take their defaults. Only reads the file.
ResolvedSettings ResolveSettings(const CommandLine& line);

// The same, its warnings printed on |err| first: what every command that
// reads the settings calls, once.
ResolvedSettings ResolveSettings(const CommandLine& line, std::ostream& err);

}  // namespace torvalin::cli

#endif  // TORVALIN_CLI_CLI_SETTINGS_H_
