#include "cli/serve_command.h"

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/cli_settings.h"
#include "cli/collect_command.h"
#include "cli/commands.h"
#include "cli/mqtt_settings.h"
#include "cli/report_command.h"
#include "dashboard/dashboard_server.h"
#include "dashboard/loopback_check.h"
#include "dashboard/request_rules.h"
#include "dashboard/serve_settings.h"
#include "platform/desktop_launch.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/file_system.h"
#include "platform/locale_settings.h"
#include "platform/secret_file.h"
#include "platform/stop_request.h"
#include "settings/ini_file.h"
#include "settings/secret_reading.h"
#include "settings/setting_resolver.h"
#include "text/language_forms.h"

namespace torvalin::cli {

namespace {

int StoreNewToken(const ResolvedSettings& resolved, std::ostream& out,
                  std::ostream& err) {
  // Made the owner's alone before the token is in it; the file that
  // replaces it keeps that.
  if (const std::error_code error = MakeOwnerOnly(resolved.config_path)) {
    err << "torvalin-cli: cannot make \"" << resolved.config_path
        << "\" readable by its owner alone for the token: "
        << SystemErrorText(error) << '\n';
    return kExitRunFailed;
  }
  const std::string token = NewSecret();
  TIniFile ini(resolved.config_path);
  ini.WriteString(std::string(setting::kToken.section),
                  std::string(setting::kToken.key), token);
  out << token << '\n';
  return kExitSuccess;
}

}  // namespace

namespace {

// A setting the server refuses to start with; the message follows
// "torvalin-cli: ", and the command ends with exit 2 but without the usage.
class ServeRefusal : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where to listen: --listen, else [SERVE] Listen, else the default.
ListenAddress ListenAddressOf(const CommandLine& line, const TIniFile& ini,
                              const std::string& config_path,
                              std::string& listen_text) {
  const SettingChoice listen_choice = ResolveSetting(
      setting::kListen, line.listen, ini, std::string(kDefaultListen));
  listen_text = listen_choice.value;
  const auto listen = ParseListenAddress(listen_text);
  if (!listen) {
    throw UsageError(SettingOrigin(listen_choice, "--listen", config_path) +
                     " needs ADDRESS:PORT, not '" + ShownText(listen_text) +
                     "'");
  }
  return *listen;
}

// The token every request needs: the token file's (--token-file, else
// [SERVE] TokenFile), else [SERVE] Token; empty for none.
std::string TokenOf(const CommandLine& line, const TIniFile& ini,
                    const std::string& config_path) {
  const SettingChoice token_file_choice =
      ResolveSetting(setting::kTokenFile, line.token_file, ini, "");
  const SettingChoice token_choice = ResolveSetting(setting::kToken, ini, "");
  // The token itself is never shown back.
  if (!token_choice.value.empty()) {
    const std::string problem = SettingsTokenProblem(config_path);
    if (!problem.empty()) throw ServeRefusal(problem);
  }
  std::string token = token_choice.value;
  // An empty TokenFile= names no file, as an empty Token= holds none.
  const bool token_file = token_file_choice.source == SettingSource::kOption ||
                          !token_file_choice.value.empty();
  if (token_file) {
    const TokenReading reading = ReadTokenFile(token_file_choice.value);
    if (!reading.problem.empty()) throw ServeRefusal(reading.problem);
    token = reading.token;
  }
  if ((token_file || !token.empty()) && token.size() < kMinTokenLength) {
    throw ServeRefusal("the token needs at least " +
                       std::to_string(kMinTokenLength) + " characters");
  }
  return token;
}

// Marks |listen| as loopback or not; refuses an address others may reach
// without a token.
void JudgeListenAddress(ListenAddress& listen, const std::string& listen_text,
                        const std::string& token) {
  // A name is judged by what it resolves to now, once.
  const LoopbackVerdict verdict = JudgeLoopback(listen.host);
  listen.loopback = verdict.loopback;
  if (token.empty() && !verdict.loopback) {
    throw ServeRefusal(
        "listening on " + listen_text +
        " needs a token (--token-file FILE, [SERVE] TokenFile or serve "
        "--new-token)" +
        (verdict.why_not.empty() ? "" : ": " + verdict.why_not));
  }
}

// The daily collection of [SERVE] CollectAt; none without the key.
std::optional<DailySchedule> ScheduleOf(const TIniFile& ini,
                                        const std::string& config_path) {
  const SettingChoice collect_at = ResolveSetting(setting::kCollectAt, ini, "");
  if (collect_at.source != SettingSource::kFile) return std::nullopt;
  const auto minute = ParseTimeOfDay(collect_at.value);
  if (!minute) {
    // It has no option: the settings file gave it.
    throw ServeRefusal(SettingOrigin(collect_at, "", config_path) +
                       " needs a time HH:MM, not '" +
                       ShownText(collect_at.value) + "'");
  }
  return DailySchedule(*minute, SystemLocalClock());
}

// The page's one language of [SERVE] Language; none without the key: the
// browser's.
std::optional<Language> LanguageOf(const TIniFile& ini,
                                   const std::string& config_path) {
  const SettingChoice language = ResolveSetting(setting::kLanguage, ini, "");
  if (language.source != SettingSource::kFile) return std::nullopt;
  const auto chosen = LanguageOfCode(language.value);
  if (!chosen) {
    // It has no option: the settings file gave it.
    throw ServeRefusal(SettingOrigin(language, "", config_path) +
                       " needs en, de or nl, not '" +
                       ShownText(language.value) + "'");
  }
  return chosen;
}

// What the server is made with: where it listens, its token, the report's
// files and options and the collection's settings.
struct ServePlan {
  DashboardSettings settings;
  std::optional<DailySchedule> schedule;
};

// The plan of |line| and its settings, checked in the order a user meets
// them: the address, the token, who may reach the address, the daily
// collection, the report's options.
ServePlan PlanServe(const CommandLine& line, const ResolvedSettings& resolved) {
  const TIniFile ini(resolved.config_path);
  std::string listen_text;
  ListenAddress listen =
      ListenAddressOf(line, ini, resolved.config_path, listen_text);
  const std::string token = TokenOf(line, ini, resolved.config_path);
  JudgeListenAddress(listen, listen_text, token);
  ServePlan plan;
  plan.schedule = ScheduleOf(ini, resolved.config_path);

  const RunSettings run = resolved.ToRunSettings();
  const ReportRequest request =
      MakeReportRequest(line, ini, resolved.config_path, run.csv_file);
  DashboardSettings& settings = plan.settings;
  settings.listen = listen;
  settings.token = token;
  settings.report.files = ReportFilesOf(request, line);
  // The page's marks write the events file, the default one too before
  // it is there.
  if (request.events_file.empty()) {
    const ReportChoices choices = ResolveReportChoices(line, ini, run.csv_file);
    settings.report.files.events_file = choices.events.value;
    settings.report.files.events_file_optional = true;
  }
  settings.report.options = request.options;
  settings.report.decimal_separator = LocaleDecimalSeparator();
  settings.report.stale_after = resolved.StaleAfterDays();
  settings.report.language = LanguageOf(ini, resolved.config_path);
  settings.run = run;
  settings.environment.decimal_separator = settings.report.decimal_separator;
  try {
    settings.hub.target = MqttTargetOf(ini, resolved.config_path);
  } catch (const Exception& fault) {
    throw ServeRefusal(fault.what());
  }
  return plan;
}

}  // namespace

std::vector<std::string> ServeSettingFaults(const CommandLine& line,
                                            const ResolvedSettings& resolved) {
  const TIniFile ini(resolved.config_path);
  std::vector<std::string> faults;
  std::optional<ListenAddress> listen;
  std::string listen_text;
  try {
    listen = ListenAddressOf(line, ini, resolved.config_path, listen_text);
  } catch (const UsageError& fault) {
    faults.push_back(fault.what());
  }
  try {
    const std::string token = TokenOf(line, ini, resolved.config_path);
    if (listen) JudgeListenAddress(*listen, listen_text, token);
  } catch (const ServeRefusal& refusal) {
    faults.push_back(refusal.what());
  }
  try {
    ScheduleOf(ini, resolved.config_path);
  } catch (const ServeRefusal& refusal) {
    faults.push_back(refusal.what());
  }
  try {
    LanguageOf(ini, resolved.config_path);
  } catch (const ServeRefusal& refusal) {
    faults.push_back(refusal.what());
  }
  // [MQTT]'s faults, which serve shares with publish, are publish's to
  // tell, once.
  return faults;
}

namespace {

// Starts |server| and serves until Ctrl+C or SIGTERM, collecting when
// |schedule| says so.
int ServeUntilStopped(DashboardServer& server,
                      std::optional<DailySchedule>& schedule, bool open,
                      StopRequest& stop_request, std::ostream& err) {
  try {
    server.Start();
  } catch (const std::exception& failure) {
    err << FailureTextNamingFile(failure) << '\n';
    return kExitRunFailed;
  }
  err << "listening on " << server.Url() << std::endl;
  if (open && !OpenInBrowser(server.Url())) {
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

}  // namespace

int RunServe(const CommandLine& line, std::ostream& out, std::ostream& err) {
  // Before any thread starts: they all inherit the held stop signals.
  StopRequest stop_request;
  const ResolvedSettings resolved = ResolveSettings(line, err);
  if (line.new_token) return StoreNewToken(resolved, out, err);
  resolved.CheckDayCountOption();
  std::optional<ServePlan> plan;
  try {
    plan = PlanServe(line, resolved);
  } catch (const ServeRefusal& refusal) {
    err << "torvalin-cli: " << refusal.what() << '\n';
    return kExitUsage;
  }
  // The broker's news: an outage once, the connection back.
  plan->settings.hub.tell = [&err](const std::string& news) {
    err << news << std::endl;
  };
  DashboardServer server(std::move(plan->settings));
  return ServeUntilStopped(server, plan->schedule, line.open, stop_request,
                           err);
}

namespace {

constexpr Option kListen{"--listen", "", "ADDRESS:PORT",
                         "serve: where to listen (default [SERVE] Listen,\n"
                         "else 127.0.0.1:8080; port 0: a free one)",
                         &CommandLine::listen};
constexpr Option kTokenFile{"--token-file", "", "FILE",
                            "serve: the file of the token every request\n"
                            "needs (default [SERVE] TokenFile, else [SERVE]\n"
                            "Token; needed off loopback)",
                            &CommandLine::token_file};
constexpr Option kOpen =
    Switch("--open", "serve: open the page in the default browser",
           &CommandLine::open);
constexpr Option kNewToken =
    Switch("--new-token",
           "serve: store a new random token in [SERVE]\n"
           "Token, print it and end",
           &CommandLine::new_token);

constexpr const Option* kOwnOptions[] = {&kListen, &kTokenFile, &kOpen,
                                         &kNewToken};

// The server collects as collect does and reports as report does.
constexpr const Option* kOptions[] = {&kListen,
                                      &kOpen,
                                      &kTokenFile,
                                      &kUrlOption,
                                      &kDaysOption,
                                      &kDirOption,
                                      &kCsvOption,
                                      &kConfigOption,
                                      &kTariffsOption,
                                      &kBillingStartOption,
                                      &kTemperaturesOption,
                                      &kEventsOption,
                                      &kNewToken};

constexpr SynopsisPiece kSynopsis[] = {{&kListen},
                                       {&kOpen},
                                       {&kTokenFile},
                                       {&kUrlOption},
                                       {&kDaysOption},
                                       {&kDirOption},
                                       {&kCsvOption},
                                       {&kConfigOption},
                                       {&kTariffsOption},
                                       {&kBillingStartOption},
                                       {&kTemperaturesOption},
                                       {&kEventsOption},
                                       {&kNewToken, Joint::kOtherForm},
                                       {&kConfigOption}};

}  // namespace

constexpr Command kServeCommand{
    .name = "serve",
    .summary =
        "Serves the readings, the use and the cost as a web page\n"
        "(\"Collect now\" included), the report as JSON, the CSV\n"
        "file and Prometheus metrics until Ctrl+C or SIGTERM.",
    .options = kOptions,
    .own_options = kOwnOptions,
    .synopsis = kSynopsis,
    .run = RunServe};

}  // namespace torvalin::cli
