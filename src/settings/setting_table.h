// Every section and key of the settings file in one table: the run's four
// in [MAIN], the age check in [COLLECT], the report's in [REPORT] and the
// server's in [SERVE], Home Assistant's in [HOMEASSISTANT], in the order
// `torvalin-cli settings` lists them.
#ifndef TORVALIN_SETTINGS_SETTING_TABLE_H_
#define TORVALIN_SETTINGS_SETTING_TABLE_H_

#include <array>
#include <string_view>

namespace torvalin {

// A key of the settings file and the section that holds it.
struct SettingName {
  std::string_view section;
  std::string_view key;
  bool secret = false;  // shown as set or not, never as its value
};

namespace setting {

// The run's four settings; the window writes them too.
inline constexpr SettingName kUrl{"MAIN", "URL"};
inline constexpr SettingName kCountLogfiles{"MAIN", "CountLogfiles"};
inline constexpr SettingName kLog{"MAIN", "Log"};
inline constexpr SettingName kCsvFile{"MAIN", "CsvFile"};
// The most days the newest good value may be old; none: not checked.
inline constexpr SettingName kStaleAfter{"COLLECT", "StaleAfter"};
// The report's: energy per unit of reading, price per energy, and its files
// and figures. Only the user writes them.
inline constexpr SettingName kFactor{"REPORT", "Factor"};
inline constexpr SettingName kPrice{"REPORT", "Price"};
inline constexpr SettingName kTariffs{"REPORT", "Tariffs"};
inline constexpr SettingName kBillingStart{"REPORT", "BillingStart"};
inline constexpr SettingName kTemperatures{"REPORT", "Temperatures"};
inline constexpr SettingName kHeatingLimit{"REPORT", "HeatingLimit"};
inline constexpr SettingName kEvents{"REPORT", "Events"};
// The reading's unit and the ISO 4217 code of the prices' currency.
inline constexpr SettingName kUnit{"REPORT", "Unit"};
inline constexpr SettingName kCurrency{"REPORT", "Currency"};
// The server's: ADDRESS:PORT, the file holding the token every request
// needs off loopback, that token in the settings file itself, HH:MM of
// a collection every day, and the one language of the page (en, de, nl).
inline constexpr SettingName kListen{"SERVE", "Listen"};
inline constexpr SettingName kTokenFile{"SERVE", "TokenFile"};
inline constexpr SettingName kToken{"SERVE", "Token", /*secret=*/true};
inline constexpr SettingName kCollectAt{"SERVE", "CollectAt"};
inline constexpr SettingName kLanguage{"SERVE", "Language"};
// Home Assistant's, for publish: the hub's address, the file of its
// long-lived access token, and the name of its statistics ("gas":
// torvalin:gas_volume, torvalin:gas_energy, torvalin:gas_cost).
inline constexpr SettingName kHomeAssistantUrl{"HOMEASSISTANT", "URL"};
inline constexpr SettingName kHomeAssistantTokenFile{"HOMEASSISTANT",
                                                     "TokenFile"};
inline constexpr SettingName kHomeAssistantName{"HOMEASSISTANT", "Name"};
// The certificates an https:// hub's is checked against instead of the
// system's store.
inline constexpr SettingName kHomeAssistantCaFile{"HOMEASSISTANT", "CAFile"};
// The MQTT broker the hub's live sensors go to: mqtt:// or mqtts://, the
// CA file that checks its certificate (none: the system's CA store), the
// user and the file of its password, the topic of the state and status,
// and the hub's discovery prefix.
inline constexpr SettingName kMqttBroker{"MQTT", "Broker"};
inline constexpr SettingName kMqttCaFile{"MQTT", "CAFile"};
inline constexpr SettingName kMqttUser{"MQTT", "User"};
inline constexpr SettingName kMqttPasswordFile{"MQTT", "PasswordFile"};
inline constexpr SettingName kMqttTopic{"MQTT", "Topic"};
inline constexpr SettingName kMqttDiscoveryPrefix{"MQTT", "DiscoveryPrefix"};

}  // namespace setting

// Every key, section by section.
inline constexpr std::array<SettingName, 29> kSettingTable = {
    setting::kUrl,
    setting::kCountLogfiles,
    setting::kLog,
    setting::kCsvFile,
    setting::kStaleAfter,
    setting::kFactor,
    setting::kPrice,
    setting::kTariffs,
    setting::kBillingStart,
    setting::kTemperatures,
    setting::kHeatingLimit,
    setting::kEvents,
    setting::kUnit,
    setting::kCurrency,
    setting::kListen,
    setting::kTokenFile,
    setting::kToken,
    setting::kCollectAt,
    setting::kLanguage,
    setting::kHomeAssistantUrl,
    setting::kHomeAssistantTokenFile,
    setting::kHomeAssistantName,
    setting::kHomeAssistantCaFile,
    setting::kMqttBroker,
    setting::kMqttCaFile,
    setting::kMqttUser,
    setting::kMqttPasswordFile,
    setting::kMqttTopic,
    setting::kMqttDiscoveryPrefix,
};

}  // namespace torvalin

#endif  // TORVALIN_SETTINGS_SETTING_TABLE_H_
