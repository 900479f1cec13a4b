// The report's inputs loaded as report loads them, the hub's figures
// made of them, and their messages published or printed.
#include "cli/publish_sensors.h"

#include <chrono>
#include <exception>

#include "cli/commands.h"
#include "cli/report_command.h"
#include "hub/hub_figures.h"
#include "hub/mqtt_discovery.h"
#include "platform/failure_text.h"
#include "platform/local_clock.h"
#include "report/report_inputs.h"
#include "text/markup_escape.h"

namespace torvalin::cli {

namespace {

// Each wait on the broker: the connection, the acknowledgements.
constexpr std::chrono::seconds kBrokerWait(10);

}  // namespace

int PublishSensors(const MqttTarget& target, const CommandLine& line,
                   const TIniFile& ini, const std::string& config_path,
                   const std::string& csv_file, std::ostream& out,
                   std::ostream& err) {
  ReportRequest request = MakeReportRequest(line, ini, config_path, csv_file);
  std::vector<MqttMessage> messages;
  try {
    ReportFiles files = ReportFilesOf(request, line);
    // The page's marks go to the default events file; the sensors count
    // them too, as serve does, while it may not be there yet.
    if (request.events_file.empty()) {
      files.events_file =
          ResolveReportChoices(line, ini, csv_file).events.value;
      files.events_file_optional = true;
    }
    const std::vector<Reading> readings =
        LoadReportInputs(files, request.options);
    messages = SensorMessages(
        target.topics,
        BuildHubFigures(readings, request.options, SystemLocalClock().day));
  } catch (const std::exception& failure) {
    err << "torvalin-cli: " << FailureTextNamingFile(failure) << '\n';
    return kExitRunFailed;
  }
  if (line.dry_run) {
    for (const MqttMessage& message : messages) {
      out << "{\"topic\": " << JsonString(message.topic)
          << ", \"retain\": true, \"payload\": " << JsonString(message.payload)
          << "}\n";
    }
    return kExitSuccess;
  }
  try {
    PublishRetained(target.login, messages, kBrokerWait);
  } catch (const std::exception& failure) {
    err << "torvalin-cli: " << failure.what() << '\n';
    return kExitRunFailed;
  }
  return kExitSuccess;
}

}  // namespace torvalin::cli
