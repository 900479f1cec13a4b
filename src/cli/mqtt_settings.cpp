// [MQTT] read once for each of its uses.
#include "cli/mqtt_settings.h"

#include "hub/broker_url.h"
#include "hub/hub_settings.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "settings/secret_reading.h"
#include "settings/setting_table.h"

#ifndef TORVALIN_VERSION
// Used when the build defines no version; the text goes into the topics' version field in
// MqttTargetOf.
#define TORVALIN_VERSION "unknown"
#endif

namespace torvalin::cli {

namespace {

// Each setting keeps its source beside its value, so that a fault can say where the value came
// from. The name is a plain string because nothing here reports its source.
struct MqttChoices {
  SettingChoice broker;
  SettingChoice ca_file;
  SettingChoice user;
  SettingChoice password_file;
  SettingChoice topic;
  SettingChoice prefix;
  std::string name;  // [HOMEASSISTANT] Name
};

// The plan, the fault list and the settings listing all start from this function, so a default
// changed here changes in all three.
MqttChoices ResolveMqtt(const TIniFile& ini) {
  MqttChoices choices;
  // Must come first, since the default topic further down is made from the name.
  choices.name = ResolveSetting(setting::kHomeAssistantName, ini,
                                std::string(kDefaultHubName))
                     .value;
  // An empty value stands for "not set" in this and the next three settings, and the checks and
  // notes below test for it.
  choices.broker = ResolveSetting(setting::kMqttBroker, ini, "");
  choices.ca_file = ResolveSetting(setting::kMqttCaFile, ini, "");
  choices.user = ResolveSetting(setting::kMqttUser, ini, "");
  choices.password_file = ResolveSetting(setting::kMqttPasswordFile, ini, "");
  choices.topic =
      ResolveSetting(setting::kMqttTopic, ini, DefaultTopic(choices.name));
  choices.prefix = ResolveSetting(setting::kMqttDiscoveryPrefix, ini,
                                  std::string(kDefaultDiscoveryPrefix));
  return choices;
}

// A topic names one place: no wildcard, no empty level at either end.
bool TopicFits(std::string_view topic) {
  // "home/gas" fits; "home/+/gas", "/home", "home/" and an empty text do not.
  return !topic.empty() && topic.find_first_of("+#") == std::string::npos &&
         !topic.starts_with('/') && !topic.ends_with('/');
}

// The faults of |choices|; the password read into |password| when its
// file gives one.
std::vector<std::string> Faults(const MqttChoices& choices,
                                const std::string& config_path,
                                std::string* password) {
  std::vector<std::string> faults;
  // Without a broker the rest of the section has no effect, so its mistakes are not reported and
  // the password file is not opened.
  if (choices.broker.value.empty()) return faults;
  // The option name is empty because these settings are resolved from the INI file, without a
  // command-line option.
  const auto origin = [&config_path](const SettingChoice& choice) {
    return SettingOrigin(choice, "", config_path);
  };
  // At most one of the two broker faults is added. The checks after it run in either case, so one
  // call can return several faults, the broker's first.
  const std::optional<BrokerUrl> broker = ParseBrokerUrl(choices.broker.value);
  if (!broker) {
    faults.push_back(origin(choices.broker) + " " +
                     BrokerUrlProblem(choices.broker.value));
  } else if (broker->tls && !MqttTlsAvailable()) {
    faults.push_back(origin(choices.broker) + " names '" +
                     choices.broker.value +
                     "', but this build of torvalin-cli has no TLS: mqtts:// "
                     "is not available here");
  }
  if (!choices.ca_file.value.empty() && !FileExists(choices.ca_file.value)) {
    faults.push_back(origin(choices.ca_file) + " names '" +
                     choices.ca_file.value + "', which is not there");
  }
  if (!choices.password_file.value.empty()) {
    // The file is read even when |password| is null, so that its problem is still reported. The
    // password is handed over before the topics are checked, so |password| can be filled although
    // faults come back.
    const TokenReading reading =
        ReadSecretFile(choices.password_file.value, "password file");
    if (!reading.problem.empty()) {
      faults.push_back(origin(choices.password_file) + ": " + reading.problem);
    } else if (password) {
      *password = reading.token;
    }
  }
  // Defaults pass through the same check as values from the file.
  for (const SettingChoice* topic : {&choices.topic, &choices.prefix}) {
    if (!TopicFits(topic->value)) {
      faults.push_back(origin(*topic) + " names '" + topic->value +
                       "', which is no topic: no + or #, no / at either end");
    }
  }
  return faults;
}

}  // namespace

std::optional<MqttTarget> MqttTargetOf(const TIniFile& ini,
                                       const std::string& config_path) {
  const MqttChoices choices = ResolveMqtt(ini);
  // No broker is a normal state and gives nullopt; a faulty one throws.
  if (choices.broker.value.empty()) return std::nullopt;
  MqttTarget plan;
  // The check writes the password straight into the plan, so its file is read once. If there are
  // faults, the throw below discards the plan.
  const std::vector<std::string> faults =
      Faults(choices, config_path, &plan.login.password);
  if (!faults.empty()) throw Exception(faults.front());
  // The dereference relies on Faults having reported a URL that does not parse, so it must stay
  // behind the throw.
  plan.login.broker = *ParseBrokerUrl(choices.broker.value);
  plan.login.ca_file = choices.ca_file.value;
  plan.login.user = choices.user.value;
  // The name "home" gives "torvalin-home". MQTT brokers close the older of two connections with
  // the same client id, so installations that share a broker need different names.
  plan.login.client_id = "torvalin-" + choices.name;
  plan.topics.name = choices.name;
  plan.topics.topic = choices.topic.value;
  plan.topics.discovery_prefix = choices.prefix.value;
  plan.topics.version = TORVALIN_VERSION;
  return plan;
}

std::vector<std::string> MqttSettingFaults(const TIniFile& ini,
                                           const std::string& config_path) {
  return Faults(ResolveMqtt(ini), config_path, nullptr);
}

// Checks nothing and opens no file: faulty values are listed as they stand, and the password's
// line is made from its path alone.
std::vector<std::pair<SettingChoice, std::string>> MqttSettingLines(
    const TIniFile& ini) {
  const MqttChoices choices = ResolveMqtt(ini);
  const auto none = [](const SettingChoice& choice, const char* note) {
    return choice.value.empty() ? std::string(note) : std::string();
  };
  std::vector<std::pair<SettingChoice, std::string>> lines = {
      {choices.broker, none(choices.broker, "; none: no MQTT")},
      {choices.ca_file, none(choices.ca_file, "; none: the system's CA store")},
      {choices.user, none(choices.user, "; none")},
      {choices.password_file,
       choices.password_file.value.empty()
           ? "; none"
           : "; the password (set, from " + choices.password_file.value + ")"},
      {choices.topic, ""},
      {choices.prefix, ""},
  };
  return lines;
}

}  // namespace torvalin::cli
