#include "cli/serve_command.h"

#include <chrono>
#include <exception>
#include <string>

#include "cli/cli_settings.h"
#include "cli/commands.h"
#include "cli/report_command.h"
#include "dashboard/dashboard_server.h"
#include "dashboard/request_rules.h"
#include "dashboard/serve_settings.h"
#include "platform/desktop_launch.h"
#include "platform/failure_text.h"
#include "platform/locale_settings.h"
#include "platform/stop_request.h"
#include "report/report_settings.h"
#include "settings/ini_file.h"

namespace torvalin::cli {

namespace {

std::string KeyName(std::string_view key, const std::string& config_path) {
  return std::string(key) + " in section [" +
         std::string(dashboard::kServeSection) + "] of " + config_path;
}

int StoreNewToken(const ResolvedSettings& resolved, std::ostream& out) {
  const std::string token = dashboard::NewSecret();
  TIniFile ini(resolved.config_path);
  ini.WriteString(std::string(dashboard::kServeSection),
                  std::string(dashboard::kTokenKey), token);
  out << token << '\n';
  return kExitSuccess;
}

}  // namespace

int RunServe(const CommandLine& line, std::ostream& out, std::ostream& err) {
  // Before any thread starts: they all inherit the held stop signals.
  StopRequest stop_request;
  const ResolvedSettings resolved = ResolveSettings(line);
  if (line.new_token) return StoreNewToken(resolved, out);

  const TIniFile ini(resolved.config_path);
  const dashboard::ServeSettings stored = dashboard::LoadServeSettings(ini);
  const std::string listen_text = line.listen.value_or(
      stored.listen.value_or(std::string(dashboard::kDefaultListen)));
  const auto listen = dashboard::ParseListenAddress(listen_text);
  if (!listen) {
    throw UsageError(
        (line.listen ? std::string("option --listen")
                     : KeyName(dashboard::kListenKey, resolved.config_path)) +
        " needs ADDRESS:PORT, not '" + ShownText(listen_text) + "'");
  }
  const std::string token = line.token.value_or(stored.token.value_or(""));
  if (!token.empty() && token.size() < dashboard::kMinTokenLength) {
    // The token itself is never shown back.
    err << "torvalin-cli: the token needs at least "
        << dashboard::kMinTokenLength << " characters\n";
    return kExitUsage;
  }
  if (token.empty() && !dashboard::IsLoopbackHost(listen->host)) {
    err << "torvalin-cli: listening on " << listen_text
        << " needs a token (--token, [SERVE] Token or serve --new-token)\n";
    return kExitUsage;
  }
  std::optional<dashboard::DailySchedule> schedule;
  if (stored.collect_at) {
    const auto minute = dashboard::ParseTimeOfDay(*stored.collect_at);
    if (!minute) {
      err << "torvalin-cli: "
          << KeyName(dashboard::kCollectAtKey, resolved.config_path)
          << " needs a time HH:MM, not '" << ShownText(*stored.collect_at)
          << "'\n";
      return kExitUsage;
    }
    schedule.emplace(*minute, SystemLocalClock());
  }

  const report::ReportSettings report_stored = report::LoadReportSettings(ini);
  const RunSettings run = resolved.ToRunSettings();
  const ReportRequest request = MakeReportRequest(
      line, report_stored, resolved.config_path, run.csv_file);

  dashboard::DashboardSettings settings;
  settings.listen = *listen;
  settings.token = token;
  settings.report.files = ReportFilesOf(request, line);
  settings.report.options = request.options;
  settings.report.decimal_separator = LocaleDecimalSeparator();
  settings.report.stale_after = resolved.StaleAfterDays();
  settings.run = run;
  settings.environment.decimal_separator = settings.report.decimal_separator;

  dashboard::DashboardServer server(std::move(settings));
  try {
    server.Start();
  } catch (const std::exception& failure) {
    err << FailureText(failure) << '\n';
    return kExitRunFailed;
  }
  err << "listening on " << server.Url() << std::endl;
  if (line.open && !OpenInBrowser(server.Url())) {
    err << "could not open a browser; the page is at " << server.Url()
        << std::endl;
  }
  while (!stop_request.WaitFor(std::chrono::seconds(1))) {
    if (schedule && schedule->Due(SystemLocalClock())) {
      server.StartCollection();
    }
  }
  err << "stopping" << std::endl;
  server.Stop();
  stop_request.Done();
  return kExitSuccess;
}

}  // namespace torvalin::cli
