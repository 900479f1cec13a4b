/*
 * Sends the report's days to Home Assistant as statistics and then has PublishSensors serve the
 * MQTT broker, each part only when its address is set. RunPublish checks the settings of both
 * before it sends anything, and the second part waits for the first to succeed. PublishStatistics
 * gets the token, loads the readings, builds the statistics and prints or sends them in batches.
 * The token is handled in two steps: ResolveHubTokenSource settles where it comes from, and
 * ReadHubToken fetches it, so the source can be shown without the secret. PublishSettingFaults
 * collects the faults of both parts instead of stopping at one.
 */
#include "cli/publish_command.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "cli/collect_command.h"
#include "cli/mqtt_settings.h"
#include "cli/publish_sensors.h"
#include "cli/report_command.h"
#include "hub/hub_connection.h"
#include "hub/hub_settings.h"
#include "hub/hub_statistics.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/utc_offset.h"
#include "report/report_inputs.h"
#include "settings/secret_reading.h"
#include "settings/setting_table.h"
#include "table/dated_file.h"

namespace torvalin::cli {

namespace {

// The longest wait for the hub: the connection, the token's answer and
// each batch's result (the recorder queues the rows and answers at once).
constexpr std::chrono::seconds kHubTimeLimit{60};

// "URL in section [HOMEASSISTANT] of FILE names 'x', which ...".
std::string Fault(const SettingChoice& choice, std::string_view option,
                  const std::string& config_path, const std::string& problem) {
  return SettingOrigin(choice, option, config_path) + " names '" +
         ShownText(choice.value) + "', " + problem;
}

// The settings of the hub's part, checked.
struct HubChoices {
  SettingChoice url;
  SettingChoice name;
  // The URL's fault stands before the name's. RunPublish reports only the first, while
  // PublishSettingFaults passes on the whole list.
  std::vector<std::string> faults;
};

HubChoices ResolveHubChoices(const CommandLine& line, const TIniFile& ini,
                             const std::string& config_path) {
  HubChoices choices{
      ResolveSetting(setting::kHomeAssistantUrl, line.home_assistant, ini, ""),
      ResolveSetting(setting::kHomeAssistantName, ini,
                     std::string(kDefaultHubName)),
      {}};
  // An empty URL= names no hub, as when the key is missing.
  if (choices.url.source == SettingSource::kOption ||
      !choices.url.value.empty()) {
    // An empty URL given with --home-assistant is still checked, because its source is kOption;
    // only an empty one from elsewhere is passed over.
    if (std::string problem = HubUrlProblem(choices.url.value);
        !problem.empty()) {
      choices.faults.push_back(
          Fault(choices.url, "--home-assistant", config_path, problem));
    }
  }
  // Checked even without a URL, since the MQTT part uses the same name for its client id and
  // topics.
  if (std::string problem = HubNameProblem(choices.name.value);
      !problem.empty()) {
    choices.faults.push_back(Fault(choices.name, "", config_path, problem));
  }
  return choices;
}

}  // namespace

// Tests the file before the variable, so ResolveHubTokenSource has to leave the file's value empty
// when the environment supplies the token.
std::string HubTokenSource::Shown() const {
  if (!file.value.empty()) return "(set, from " + file.value + ")";
  if (from_environment) {
    return "(set, from " + std::string(kHubTokenVariable) + ")";
  }
  return "(not set)";
}

// The first source found wins: --token-file, then the environment variable, then the INI file. The
// token file is not opened here, so a path that does not exist is still returned as the source.
HubTokenSource ResolveHubTokenSource(const CommandLine& line,
                                     const TIniFile& ini) {
  HubTokenSource source;
  // The presence of the option decides, not its text, so even an empty --token-file ends the
  // search before the environment is asked.
  if (line.token_file) {
    source.file = ResolveSetting(setting::kHomeAssistantTokenFile,
                                 line.token_file, ini, "");
    return source;
  }
  const std::string variable(kHubTokenVariable);
  const char* value = std::getenv(variable.c_str());
  // A variable that is set but empty counts as missing, and the INI file is asked next.
  if (value != nullptr && *value != '\0') {
    source.file = {setting::kHomeAssistantTokenFile, "",
                   SettingSource::kDefault};
    source.from_environment = true;
    return source;
  }
  source.file = ResolveSetting(setting::kHomeAssistantTokenFile, ini, "");
  return source;
}

// Callers test |problem| first: when it is not empty, |token| is empty and the text is ready to
// print.
HubToken ReadHubToken(const HubTokenSource& source) {
  if (source.from_environment) {
    const std::string variable(kHubTokenVariable);
    // Read again because the source records only that the variable was set. The null test is
    // needed since a std::string must not be built from a null pointer.
    const char* value = std::getenv(variable.c_str());
    return {value != nullptr ? value : "", ""};
  }
  // Reached when no option, variable or INI key named a source, so the message lists all three
  // ways to give one.
  if (source.file.value.empty()) {
    return {"",
            "Home Assistant needs a long-lived access token: give "
            "--token-file FILE, [HOMEASSISTANT] TokenFile or the "
            "environment variable " +
                std::string(kHubTokenVariable)};
  }
  const TokenReading reading = ReadTokenFile(source.file.value);
  if (!reading.problem.empty()) return {"", reading.problem};
  // A file can be read without a problem and still hold no token; stopping here avoids a login
  // with an empty one.
  if (reading.token.empty()) {
    return {"", "the token file \"" + source.file.value + "\" is empty"};
  }
  return {reading.token, ""};
}

// The faults come in a fixed order: URL, name, MQTT, token. Nothing is sent and nothing is thrown
// for a fault found here.
std::vector<std::string> PublishSettingFaults(
    const CommandLine& line, const ResolvedSettings& resolved) {
  const TIniFile ini(resolved.config_path);
  HubChoices choices = ResolveHubChoices(line, ini, resolved.config_path);
  // Moves out only the list; the URL in |choices| is still needed below.
  std::vector<std::string> faults = std::move(choices.faults);
  // The loop keeps the returned vector alive until it ends, so its strings can be moved out one by
  // one.
  for (std::string& fault : MqttSettingFaults(ini, resolved.config_path)) {
    faults.push_back(std::move(fault));
  }
  if (!choices.url.value.empty()) {
    const HubTokenSource source = ResolveHubTokenSource(line, ini);
    // A URL without any token source is no fault in this list, although publishing would stop
    // there. A source that is named but cannot be read is one.
    if (!source.file.value.empty() || source.from_environment) {
      if (HubToken token = ReadHubToken(source); !token.problem.empty()) {
        faults.push_back(std::move(token.problem));
      }
    }
  }
  return faults;
}

namespace {

// The hub's statistics of the report's days, sent to it, or printed with
// --dry-run; the exit status.
int PublishStatistics(const CommandLine& line, const TIniFile& ini,
                      const ResolvedSettings& resolved, const HubChoices& hub,
                      std::ostream& out, std::ostream& err) {
  // The token comes before the report and before the dry-run branch, so --dry-run also ends with
  // kExitUsage when there is none.
  const HubTokenSource token_source = ResolveHubTokenSource(line, ini);
  const HubToken token = ReadHubToken(token_source);
  if (!token.problem.empty()) {
    err << "torvalin-cli: " << token.problem << '\n';
    return kExitUsage;
  }

  ReportRequest request = MakeReportRequest(line, ini, resolved.config_path,
                                            resolved.ToRunSettings().csv_file);
  std::vector<Reading> readings;
  try {
    // A DatedFileError from the input files gives status 2, as a usage error does; other failures
    // to load give 1.
    readings = LoadReportInputs(ReportFilesOf(request, line), request.options);
  } catch (const DatedFileError& failure) {
    err << failure.what() << '\n';
    return kExitUsage;
  } catch (const std::exception& failure) {
    err << FailureTextNamingFile(failure) << '\n';
    return kExitRunFailed;
  }
  const std::vector<HubStatistic> statistics = BuildHubStatistics(
      readings, request.options, hub.name.value, LocalUtcOffsetAtStartOf);
  // A CSV file without two readings gives no day: nothing to send.
  if (statistics.front().rows.empty()) {
    out << "no days to publish: the report of " << request.csv_file
        << " has none\n";
    return kExitSuccess;
  }
  // Only the dry run prints these. The sending loop builds each message itself, because it needs
  // the statistic and the first row to say which days were refused.
  const std::vector<nlohmann::json> messages = HubImportMessages(statistics);
  // The URL must have passed ResolveHubChoices without a fault and must not be empty; RunPublish
  // sees to both before it calls this function.
  const HubAddress address = *ParseHubUrl(hub.url.value);

  if (line.dry_run) {
    // What would be sent, one message a line; the token only as set.
    out << nlohmann::json{{"type", "auth"},
                          {"access_token", token_source.Shown()}}
               .dump()
        << '\n';
    long long id = 1;
    // Each message is copied, so the id goes into the copy and the list stays unchanged. The ids
    // run 1, 2, 3 across all statistics.
    for (nlohmann::json message : messages) {
      message["id"] = id++;
      out << message.dump() << '\n';
    }
    return kExitSuccess;
  }

  try {
    const SettingChoice ca_file =
        ResolveSetting(setting::kHomeAssistantCaFile, ini, "");
    // One session carries the batches of all statistics, so the login happens once.
    HubSession session({address, token.token, ca_file.value, kHubTimeLimit});
    for (const HubStatistic& statistic : statistics) {
      // With 250 rows and a batch size of 100, for example, |first| takes the values 0, 100 and
      // 200, and the last batch holds 50 rows.
      for (std::size_t first = 0; first < statistic.rows.size();
           first += kHubBatchRows) {
        const nlohmann::json result =
            session.Call(HubImportMessage(statistic, first));
        // An answer without a "success" field counts as a refusal.
        if (!result.value("success", false)) {
          // The index of the batch's last row, inclusive. For 250 rows in batches of 100, the
          // batch from 200 gives min(250, 300) - 1 = 249.
          const std::size_t last =
              std::min(statistic.rows.size(), first + kHubBatchRows) - 1;
          std::string reason = "no reason given";
          // contains() must come first: the result is const, and operator[] on a const JSON object
          // must not be used with a missing key.
          if (result.contains("error") && result["error"].is_object()) {
            reason = result["error"].value("message", reason);
          }
          err << "torvalin-cli: Home Assistant refused the rows of "
              << statistic.statistic_id << " from "
              << DateText(statistic.rows[first].day) << " to "
              << DateText(statistic.rows[last].day) << ": " << reason << '\n';
          // Stops at the first refusal. Batches accepted before it are not taken back, and the
          // next run starts again from the first row.
          return kExitRunFailed;
        }
      }
      // Printed once all batches of this statistic were accepted, so after a failure the lines on
      // out show which statistics went through completely.
      out << statistic.statistic_id << ": " << statistic.rows.size()
          << " days sent, " << DateText(statistic.rows.front().day) << " to "
          << DateText(statistic.rows.back().day) << '\n';
    }
  } catch (const HubFailure& failure) {
    err << "torvalin-cli: " << failure.what() << '\n';
    return kExitRunFailed;
  }
  return kExitSuccess;
}

}  // namespace

int RunPublish(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const ResolvedSettings resolved = ResolveSettings(line, err);
  const TIniFile ini(resolved.config_path);
  const HubChoices hub = ResolveHubChoices(line, ini, resolved.config_path);
  // Thrown before anything is loaded or sent, and with the first fault only.
  if (!hub.faults.empty()) throw UsageError(hub.faults.front());
  const bool to_hub = !hub.url.value.empty();
  // Each part runs when its address is set, the hub's statistics first,
  // then the live sensors of [MQTT] Broker.
  std::optional<MqttTarget> broker;
  try {
    // Resolved ahead of the hub's part on purpose of order: a fault in [MQTT] ends the command
    // before any statistics are sent. Catching it here turns it into the usage status.
    broker = MqttTargetOf(ini, resolved.config_path);
  } catch (const Exception& fault) {
    err << "torvalin-cli: " << fault.what() << '\n';
    return kExitUsage;
  }
  if (!to_hub && !broker) {
    throw UsageError(
        "nothing to publish to: set URL in section [HOMEASSISTANT] of " +
        resolved.config_path +
        " or give --home-assistant URL for Home Assistant's statistics, or "
        "set Broker in section [MQTT] for its live sensors");
  }
  if (to_hub) {
    const int status = PublishStatistics(line, ini, resolved, hub, out, err);
    // Without a broker the first part's status is the result. With one, a failure ends the command
    // and the sensors are not published.
    if (status != kExitSuccess || !broker) return status;
  }
  // |broker| holds a value here: without a hub the check above required it, and with a hub the
  // line before has returned if it was missing.
  return PublishSensors(*broker, line, ini, resolved.config_path,
                        resolved.ToRunSettings().csv_file, out, err);
}

namespace {

constexpr Option kHomeAssistant{"--home-assistant", "", "URL",
                                "publish: Home Assistant's address, such as\n"
                                "http://homeassistant.local:8123 (default\n"
                                "[HOMEASSISTANT] URL)",
                                &CommandLine::home_assistant};
constexpr Option kHubTokenFile{
    "--token-file", "", "FILE",
    "publish: the file of Home Assistant's long-lived\n"
    "access token (default TORVALIN_HA_TOKEN, else\n"
    "[HOMEASSISTANT] TokenFile)",
    &CommandLine::token_file};
// The import command declares a --dry-run of its own with other help text; both set the same field
// of CommandLine.
constexpr Option kPublishDryRun =
    Switch("--dry-run",
           "publish: prints each message as a JSON line, the\n"
           "token left out, and connects to nothing",
           &CommandLine::dry_run);

constexpr const Option* kOwnOptions[] = {&kHomeAssistant, &kHubTokenFile,
                                         &kPublishDryRun};

// The statistics are the report's days, from the files report reads.
constexpr const Option* kOptions[] = {
    &kHomeAssistant, &kHubTokenFile,  &kPublishDryRun, &kCsvOption,
    &kConfigOption,  &kTariffsOption, &kEventsOption};

}  // namespace

// The empty synopsis makes the usage show each entry of kOptions apart, so the order of that array
// is the order users see.
constexpr Command kPublishCommand{
    .name = "publish",
    .summary =
        "Publishes the report's days, misreads left out and priced\n"
        "by the dated tariffs, to Home Assistant as long-term\n"
        "statistics of use, energy and cost.",
    .options = kOptions,
    .own_options = kOwnOptions,
    .synopsis = {},
    .run = RunPublish};

}  // namespace torvalin::cli
