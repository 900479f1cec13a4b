/*
 * Compares the names listed from a settings file with kSettingTable and words a warning for those
 * it lacks. For each name the section is looked up first, and its result decides whether the
 * header, the key or nothing is reported. The hints search the same table, so a new row there is
 * both accepted and suggested without a change here. No file is read and no state is kept between
 * calls.
 */
#include "settings/setting_names.h"

#include <optional>

#include "platform/ascii.h"
#include "settings/setting_table.h"
#include "text/nearest_name.h"

namespace torvalin {

namespace {

// The table's sections, each once, in its order.
std::vector<std::string_view> KnownSections() {
  // Only the last section added is compared, which relies on the table keeping the rows of a
  // section together: the four MAIN rows give one entry, but a MAIN row further down would give a
  // second.
  std::vector<std::string_view> sections;
  for (const SettingName& name : kSettingTable) {
    if (sections.empty() || sections.back() != name.section) {
      sections.push_back(name.section);
    }
  }
  return sections;
}

// Gives the table's own spelling, so "[serve]" becomes "SERVE". The view stays valid after the
// temporary vector is gone, as it points to the table's text.
std::optional<std::string_view> KnownSection(std::string_view section) {
  for (std::string_view known : KnownSections()) {
    if (EqualsIgnoringAsciiCase(known, section)) return known;
  }
  return std::nullopt;
}

bool IsKnownKey(std::string_view section, std::string_view key) {
  for (const SettingName& name : kSettingTable) {
    // The section is compared exactly, so it has to be the spelling KnownSection returned; only
    // the key is matched without regard to case.
    if (name.section == section && EqualsIgnoringAsciiCase(name.key, key)) {
      return true;
    }
  }
  return false;
}

// "; did you mean '[COLLECT]'?", or empty when no section is near.
std::string NearestSectionHint(std::string_view section) {
  const std::vector<std::string_view> sections = KnownSections();
  const std::optional<std::size_t> nearest = NearestName(section, sections);
  if (!nearest) return "";
  return "; did you mean '[" + std::string(sections[*nearest]) + "]'?";
}

// The nearest key of |section| itself; else the nearest of all, named
// with its section, as a key put under the wrong header is one.
std::string NearestKeyHint(std::string_view section, std::string_view key) {
  std::vector<std::string_view> own;
  std::vector<std::string_view> all;
  // |all| takes one entry for every row, so an index into it is also an index into kSettingTable,
  // as used below. An index into |own| is not.
  for (const SettingName& name : kSettingTable) {
    if (name.section == section) own.push_back(name.key);
    all.push_back(name.key);
  }
  if (const std::optional<std::size_t> nearest = NearestName(key, own)) {
    return "; did you mean '" + std::string(own[*nearest]) + "'?";
  }
  if (const std::optional<std::size_t> nearest = NearestName(key, all)) {
    const SettingName& name = kSettingTable[*nearest];
    return "; did you mean '[" + std::string(name.section) + "] " +
           std::string(name.key) + "'?";
  }
  return "";
}

}  // namespace

std::vector<std::string> UnknownSettingWarnings(std::span<const IniName> names,
                                                std::string_view config_path) {
  std::vector<std::string> warnings;
  for (const IniName& name : names) {
    const std::string head = "warning: " + std::string(config_path) + " line " +
                             std::to_string(name.line) + ": unknown ";
    const std::optional<std::string_view> section = KnownSection(name.section);
    if (name.key.empty()) {
      if (!section) {
        warnings.push_back(head + "section [" + name.section + "]" +
                           NearestSectionHint(name.section));
      }
    } else if (name.section.empty()) {
      // No row has an empty section, so "" leaves |own| empty and the hint comes from the whole
      // table, named with its section.
      warnings.push_back(head + "key " + name.key + " outside any section" +
                         NearestKeyHint("", name.key));
    } else if (section && !IsKnownKey(*section, name.key)) {
      warnings.push_back(head + "key " + name.key + " in section [" +
                         std::string(*section) + "]" +
                         NearestKeyHint(*section, name.key));
    }
  }
  return warnings;
}

}  // namespace torvalin
