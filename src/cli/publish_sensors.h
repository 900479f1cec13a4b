// publish's part for the hub's live sensors: the report's figures of today
// as Home Assistant's MQTT discovery configs and state, retained on the
// broker of [MQTT], or printed with --dry-run.
#ifndef TORVALIN_CLI_PUBLISH_SENSORS_H_
#define TORVALIN_CLI_PUBLISH_SENSORS_H_

#include <ostream>

#include "cli/command_line.h"
#include "hub/mqtt_client.h"
#include "settings/ini_file.h"

namespace torvalin::cli {

// Publishes to |target| the figures of the report that |line| and |ini|
// (the settings file at |config_path|, whose CSV file is |csv_file|) ask
// for; the exit status, with the failure on |err|. With --dry-run, each
// message as a JSON line on |out|, and no connection.
int PublishSensors(const MqttTarget& target, const CommandLine& line,
                   const TIniFile& ini, const std::string& config_path,
                   const std::string& csv_file, std::ostream& out,
                   std::ostream& err);

}  // namespace torvalin::cli

#endif  // TORVALIN_CLI_PUBLISH_SENSORS_H_
