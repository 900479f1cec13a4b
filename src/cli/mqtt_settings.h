// The [MQTT] settings of publish and serve: the broker, its CA file, the
// user and the file of the password, the topic and the discovery prefix,
// each checked in the words publish, serve and settings share.
#ifndef TORVALIN_CLI_MQTT_SETTINGS_H_
#define TORVALIN_CLI_MQTT_SETTINGS_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hub/mqtt_client.h"
#include "hub/mqtt_discovery.h"
#include "settings/ini_file.h"
#include "settings/setting_resolver.h"

namespace torvalin::cli {

// The plan of |ini|'s [MQTT] section; none without a Broker. Throws
// Exception with the first fault MqttSettingFaults finds, the password
// file's included.
std::optional<MqttTarget> MqttTargetOf(const TIniFile& ini,
                                       const std::string& config_path);

// What is wrong with the [MQTT] settings, each fault a sentence: the
// broker URL, mqtts:// where this build has no TLS, a CA file that is not
// there, the password file (refused while others may read it), a topic
// or prefix with a wildcard.
std::vector<std::string> MqttSettingFaults(const TIniFile& ini,
                                           const std::string& config_path);

// The [MQTT] settings as `settings` lists them, each with the note after
// its source; the password only as "(set, from FILE)".
std::vector<std::pair<SettingChoice, std::string>> MqttSettingLines(
    const TIniFile& ini);

}  // namespace torvalin::cli

#endif  // TORVALIN_CLI_MQTT_SETTINGS_H_
