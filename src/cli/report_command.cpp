/*
 * Turns a command line and a settings file into a report of gas use per period, printed to a
 * stream and optionally drawn as a chart. Settings are first resolved to text together with their
 * source (option, settings file or default), then parsed by small readers that throw UsageError
 * naming that source. MakeReportRequest runs the readers in turn and stops at the first bad value,
 * while ReportSettingFaults runs several of the same readers, collects their messages and tries
 * loading the files. RunReport loads the inputs before it counts the periods and builds the
 * report, since both steps need the readings. The tables at the end tie the options to the
 * CommandLine fields read here.
 */
#include "cli/report_command.h"

#include <algorithm>
#include <exception>
#include <string>
#include <tuple>
#include <vector>

#include "cli/cli_settings.h"
#include "cli/collect_command.h"
#include "cli/commands.h"
#include "platform/ascii.h"
#include "platform/failure_text.h"
#include "platform/file_system.h"
#include "platform/locale_settings.h"
#include "readings/events.h"
#include "readings/readings.h"
#include "report/report_inputs.h"
#include "report/report_units.h"
#include "report/tariff_ledger.h"
#include "report/temperatures.h"
#include "report/use_chart.h"
#include "settings/ini_file.h"
#include "table/bounded_number.h"
#include "table/dated_file.h"
#include "table/value_bounds.h"
#include "text/decimal_number.h"

namespace torvalin::cli {

namespace {

// An absent option and a bad one are kept apart: nullopt means no limit on that side of the range,
// while a text that does not parse throws, so a typing error cannot quietly widen the report to
// all days.
std::optional<Day> DateOption(const std::optional<std::string>& text,
                              const char* name) {
  if (!text) return std::nullopt;
  std::optional<Day> day = ParseDateText(*text);
  if (!day) {
    throw UsageError("option " + std::string(name) +
                     " needs a date yyyy-mm-dd, not '" + ShownText(*text) +
                     "'");
  }
  return day;
}

// The factor or the price of |choice|; nullopt when neither the option nor
// the settings file gives one.
std::optional<double> AmountOption(const SettingChoice& choice,
                                   const char* name,
                                   const std::string& config_path,
                                   bool zero_allowed) {
  // The source decides here, not an empty value: an empty text that came from an option or the
  // settings file goes on to the parser and is not taken as absent.
  if (choice.source == SettingSource::kDefault) return std::nullopt;
  const std::string& text = choice.value;
  const BoundedNumber number = ParseBoundedNumber(text, kAmountBounds);
  const std::optional<double>& value = number.value;
  // Zero splits the two callers: a price of 0 passes with zero_allowed, while a factor of 0 falls
  // through to "a number greater than 0". A value of -1 fails both tests and is refused for
  // either.
  if (value && (*value > 0 || (zero_allowed && *value == 0))) return value;
  // No factor or price comes near 10^6; one beyond would make the figures
  // overflow to infinity.
  const std::string wanted =
      number.above
          ? "a number of at most " + std::string(kAmountBounds.highest_text)
      : zero_allowed ? "a number of 0 or more"
                     : "a number greater than 0";
  // SettingOrigin gets the option's name and the settings file's path, so the message can point to
  // the place where the bad value was written.
  throw UsageError(SettingOrigin(choice, name, config_path) + " needs " +
                   wanted + ", not '" + ShownText(text) + "'");
}

}  // namespace

ReportChoices ResolveReportChoices(const CommandLine& line, const TIniFile& ini,
                                   const std::string& csv_file) {
  ReportChoices choices;
  // The empty defaults of factor and price are not parsed: AmountOption returns nullopt on the
  // default source before it looks at the text.
  choices.factor = ResolveSetting(setting::kFactor, line.factor, ini, "");
  choices.price = ResolveSetting(setting::kPrice, line.price, ini, "");
  choices.tariffs =
      ResolveSetting(setting::kTariffs, line.tariffs, ini,
                     PathBeside(csv_file, kDefaultTariffsFileName));
  // A ledger named by the user must be there; the default one may not be.
  choices.tariffs_found = choices.tariffs.source != SettingSource::kDefault ||
                          FileExists(choices.tariffs.value);
  // The default is turned into text because a SettingChoice holds text; BillingStartOf parses it
  // back, so a default and a user's value take the same path.
  choices.billing_start =
      ResolveSetting(setting::kBillingStart, line.billing_start, ini,
                     BillingStartText(kDefaultBillingStart));
  choices.temperatures =
      ResolveSetting(setting::kTemperatures, line.temperatures, ini, "");
  // No option is passed here, so the value comes from the settings file or the default. The
  // default is written as text and read back by HeatingLimitOf, which means it has to lie within
  // kTemperatureBounds itself.
  choices.heating_limit = ResolveSetting(setting::kHeatingLimit, ini,
                                         FormatShortest(kDefaultHeatingLimit));
  choices.events = ResolveSetting(setting::kEvents, line.events, ini,
                                  PathBeside(csv_file, kDefaultEventsFileName));
  // A named file counts as found without a look at the disk, so a mistyped name reaches the loader
  // and fails there instead of being dropped like a missing default.
  choices.events_found = choices.events.source != SettingSource::kDefault ||
                         FileExists(choices.events.value);
  choices.unit =
      ResolveSetting(setting::kUnit, ini, std::string(kDefaultUseUnit));
  choices.currency =
      ResolveSetting(setting::kCurrency, ini, std::string(kDefaultCurrency));
  return choices;
}

// The two flags tell whether the command line gave the factor and the price. A factor from the
// settings file leaves factor_given false even though request.options.factor holds its value.
ReportFiles ReportFilesOf(const ReportRequest& request,
                          const CommandLine& line) {
  return {.csv_file = request.csv_file,
          .tariffs_file = request.tariffs_file,
          .temperatures_file = request.temperatures_file,
          .events_file = request.events_file,
          .factor_given = line.factor.has_value(),
          .price_given = line.price.has_value()};
}

namespace {

// --chart, --by and --format: what the report is cut into and written as.
void ReadShapeOptions(const CommandLine& line, ReportRequest& request) {
  // An absent option and an empty one both end as an empty name here, so the check that follows
  // must ask line.chart itself to tell "no chart" from "--chart with no name".
  request.chart_file = line.chart.value_or("");
  if (line.chart && line.chart->empty()) {
    throw UsageError("option --chart needs a file name");
  }
  // A picture viewer goes by the name: SVG in a ".png" shows as broken.
  if (line.chart && !AsciiLowerCopy(*line.chart).ends_with(".svg")) {
    // The ending is compared on a lower-case copy, so "Gas.SVG" passes and keeps its spelling as
    // the file's name, while "gas.svg.png" is refused.
    throw UsageError(
        "option --chart needs a name ending in .svg (the chart is SVG), "
        "not '" +
        ShownText(*line.chart) + "'");
  }
  // Without --by the period kind stays as ReportOptions sets it, and without --format the request
  // keeps kTable.
  if (line.by) {
    const auto by = ParsePeriodKind(*line.by);
    if (!by) {
      throw UsageError(
          "option --by must be day, week, month, year or bill, not '" +
          ShownText(*line.by) + "'");
    }
    request.options.by = *by;
  }
  if (line.format) {
    const auto format = ParseReportFormat(*line.format);
    if (!format) {
      throw UsageError("option --format must be table, csv or json, not '" +
                       ShownText(*line.format) + "'");
    }
    request.format = *format;
  }
}

// --from and --to, the first not after the second.
void ReadDateRange(const CommandLine& line, ReportOptions& options) {
  options.from = DateOption(line.from, "--from");
  options.to = DateOption(line.to, "--to");
  // Equal dates pass and give a report of one day. The texts in the message can be dereferenced
  // because DateOption yields a day only when its option was given.
  if (options.from && options.to && *options.from > *options.to) {
    throw UsageError("--from " + *line.from + " lies after --to " + *line.to);
  }
}

// The default text passes through here as well as the user's, so the caller gets a valid billing
// start or an exception and needs no fallback of its own.
BillingStart BillingStartOf(const SettingChoice& choice,
                            const std::string& config_path) {
  const std::optional<BillingStart> billing_start =
      ParseBillingStart(choice.value);
  if (!billing_start) {
    throw UsageError(SettingOrigin(choice, "--billing-start", config_path) +
                     " needs a day MM-DD other than 02-29, not '" +
                     ShownText(choice.value) + "'");
  }
  return *billing_start;
}

// The ledger, the temperatures and the events the report reads; an option
// that names no file is refused.
void ReadFileChoices(const ReportChoices& choices, ReportRequest& request) {
  // An empty name is refused just when the option gave it; from another source it means that no
  // ledger is wanted.
  if (choices.tariffs.value.empty() &&
      choices.tariffs.source == SettingSource::kOption) {
    throw UsageError("option --tariffs needs a file name");
  }
  // Both tests are needed. A named file is "found" even when its name is empty, and a default has
  // a name even when no such file is there; either case leaves tariffs_file empty, which means no
  // ledger.
  if (choices.tariffs_found && !choices.tariffs.value.empty()) {
    request.tariffs_file = choices.tariffs.value;
  }
  if (choices.temperatures.value.empty() &&
      choices.temperatures.source == SettingSource::kOption) {
    throw UsageError("option --temperatures needs a file name");
  }
  // No found flag is needed: the default is the empty text, which already means none, so there is
  // no default file to look for.
  request.temperatures_file = choices.temperatures.value;
  if (choices.events.value.empty() &&
      choices.events.source == SettingSource::kOption) {
    throw UsageError("option --events needs a file name");
  }
  // An empty events_file also reaches PublishSensors as the sign that no events file was chosen or
  // found; it then puts the default path back and marks it optional.
  if (choices.events_found && !choices.events.value.empty()) {
    request.events_file = choices.events.value;
  }
}

// The message depends on why the value failed: a text that is no number is told it needs a number
// of degrees, while a number outside kTemperatureBounds is told the range as well.
double HeatingLimitOf(const SettingChoice& choice,
                      const std::string& config_path) {
  const BoundedNumber heating_limit =
      ParseBoundedNumber(choice.value, kTemperatureBounds);
  if (!heating_limit.value) {
    const std::string wanted =
        heating_limit.is_number
            ? "a number of degrees from " +
                  std::string(kTemperatureBounds.lowest_text) + " to " +
                  std::string(kTemperatureBounds.highest_text)
            : std::string("a number of degrees");
    // It has no option: the settings file gave it.
    throw UsageError(SettingOrigin(choice, "", config_path) + " needs " +
                     wanted + ", not '" + ShownText(choice.value) + "'");
  }
  return *heating_limit.value;
}

// The unit and currency the figures are written with; neither has an
// option: the settings file gave them.
ReportUnits UnitsOf(const ReportChoices& choices,
                    const std::string& config_path) {
  ReportUnits units;
  if (choices.unit.value.empty() ||
      std::ranges::any_of(choices.unit.value, [](char c) {
        // The cast matters where char is signed: the "³" of "m³" is the bytes C2 B3 in UTF-8, and
        // C2 would be -62, below 0x20, so the unit would be refused as holding a control
        // character.
        return static_cast<unsigned char>(c) < 0x20;
      })) {
    throw UsageError(SettingOrigin(choices.unit, "", config_path) +
                     " needs a unit such as m³, not '" +
                     ShownText(choices.unit.value) + "'");
  }
  units.use = choices.unit.value;
  // The unit is checked first, so when both are bad the message is about the unit.
  if (!IsCurrencyCode(choices.currency.value)) {
    throw UsageError(SettingOrigin(choices.currency, "", config_path) +
                     " needs a currency's code of three letters A-Z such as "
                     "EUR, not '" +
                     ShownText(choices.currency.value) + "'");
  }
  units.currency = choices.currency.value;
  return units;
}

}  // namespace

// The order of the calls decides which fault the user sees when there are several. The shape
// options and dates come first, so a bad one is reported before the settings are resolved and the
// disk is searched for default files.
ReportRequest MakeReportRequest(const CommandLine& line, const TIniFile& ini,
                                const std::string& config_path,
                                const std::string& csv_file) {
  ReportRequest request;
  request.csv_file = csv_file;
  ReadShapeOptions(line, request);
  ReadDateRange(line, request.options);
  // Resolved once and shared by the readers below, so the values they judge and the sources their
  // messages name belong together.
  const ReportChoices choices = ResolveReportChoices(line, ini, csv_file);
  request.options.factor = AmountOption(choices.factor, "--factor", config_path,
                                        /*zero_allowed=*/false);
  request.options.price = AmountOption(choices.price, "--price", config_path,
                                       /*zero_allowed=*/true);
  request.options.compare = line.compare;
  request.options.forecast = line.forecast;
  request.options.billing_start =
      BillingStartOf(choices.billing_start, config_path);
  // Fills in file names without opening the files; a file that is missing or malformed shows up
  // later, in LoadReportInputs.
  ReadFileChoices(choices, request);
  request.options.heating_limit =
      HeatingLimitOf(choices.heating_limit, config_path);
  request.options.units = UnitsOf(choices, config_path);
  return request;
}

// Unlike MakeReportRequest, which stops at the first fault, this goes on after each one, so a user
// with a bad price and a bad heating limit gets both messages at once, in the order of the checks
// below.
std::vector<std::string> ReportSettingFaults(const CommandLine& line,
                                             const TIniFile& ini,
                                             const std::string& config_path,
                                             const std::string& csv_file) {
  const ReportChoices choices = ResolveReportChoices(line, ini, csv_file);
  std::vector<std::string> faults;
  // Each through the reader MakeReportRequest calls, so that each says
  // what the report would.
  const auto check = [&faults](const auto& read) {
    try {
      // What the reader returns is dropped; it is called for its exception. Any exception other
      // than UsageError passes through to the caller.
      read();
    } catch (const UsageError& fault) {
      faults.push_back(fault.what());
    }
  };
  check([&] {
    AmountOption(choices.factor, "--factor", config_path,
                 /*zero_allowed=*/false);
  });
  check([&] {
    AmountOption(choices.price, "--price", config_path, /*zero_allowed=*/true);
  });
  check([&] { BillingStartOf(choices.billing_start, config_path); });
  // Serves just to receive the file names that ReadFileChoices picks; the loop below reads them
  // from it, and the rest of the request stays at its defaults.
  ReportRequest request;
  check([&] { ReadFileChoices(choices, request); });
  check([&] { HeatingLimitOf(choices.heating_limit, config_path); });
  // The files the report would read, read as it reads them; a message
  // that names its file and line is the report's as it stands.
  const std::tuple<const SettingChoice*, const char*,
                   void (*)(const std::string&)>
      files[] = {{&choices.tariffs, "--tariffs",
                  [](const std::string& path) { LoadTariffLedger(path); }},
                 {&choices.temperatures, "--temperatures",
                  [](const std::string& path) { LoadTemperatures(path); }},
                 {&choices.events, "--events",
                  [](const std::string& path) { LoadEvents(path); }}};
  // Runs parallel to files: read[i] is the chosen name for the loader in files[i]. A new kind of
  // file needs a row at the same place in both arrays, or a file would be given to the wrong
  // loader.
  const std::string* read[] = {
      &request.tariffs_file, &request.temperatures_file, &request.events_file};
  for (std::size_t i = 0; i < std::size(files); ++i) {
    const auto& [choice, option, load] = files[i];
    // Empty means that no file was chosen, including a default ledger or events file that is not
    // there, and that is no fault.
    if (read[i]->empty()) continue;
    try {
      // The loaded content is thrown away, since the point is whether the loader accepts the file.
      // Catching inside the loop lets the remaining files be tried after a failure.
      load(*read[i]);
    } catch (const DatedFileError& failure) {
      faults.push_back(SettingOrigin(*choice, option, config_path) + ": " +
                       failure.what());
    } catch (const std::exception& failure) {
      faults.push_back(SettingOrigin(*choice, option, config_path) + ": " +
                       FailureTextNamingFile(failure));
    }
  }
  return faults;
}

int RunReport(const CommandLine& line, std::ostream& out, std::ostream& err) {
  // Read once, so that the chart and the printed report use the same decimal separator.
  const std::string decimal_separator = LocaleDecimalSeparator();
  const ResolvedSettings resolved = ResolveSettings(line, err);
  // The settings file object lives until the end of this statement, which is enough because
  // MakeReportRequest returns its result by value.
  ReportRequest request = MakeReportRequest(
      line, TIniFile(resolved.config_path), resolved.config_path,
      resolved.ToRunSettings().csv_file);

  std::vector<Reading> readings;
  try {
    // The same request.options is handed to the load and afterwards to CountReportPeriods and
    // BuildReport, so the load has to come first.
    readings = LoadReportInputs(ReportFilesOf(request, line), request.options);
  } catch (const DatedFileError& failure) {
    err << failure.what() << '\n';
    return kExitUsage;
  } catch (const std::exception& failure) {
    err << FailureTextNamingFile(failure) << '\n';
    return kExitRunFailed;
  }
  // Checked before the report is built: --by day over a mistyped year
  // makes millions of periods.
  if (!request.chart_file.empty()) {
    // The count needs the loaded readings as well as the options, so it cannot move up beside the
    // other option checks. Exactly kMaxChartPeriods periods still pass.
    const long long periods = CountReportPeriods(readings, request.options);
    if (periods > kMaxChartPeriods) {
      // Thrown outside both try blocks, so it leaves RunReport as an exception like the option
      // faults from MakeReportRequest, not as an exit status.
      throw UsageError(std::to_string(periods) +
                       " periods are too many for a chart: choose a longer "
                       "period or --from/--to");
    }
  }

  try {
    const UseReport use = BuildReport(readings, request.options);
    // The notes go to the error stream so that the output holds nothing but the report, and CSV or
    // JSON can be piped to another program.
    for (const std::string& note : use.notes) err << note << '\n';
    if (!request.chart_file.empty()) {
      std::string subtitle = ExtractFileName(request.csv_file);
      // Testing first_day alone relies on BuildReport setting first_day and last_day together.
      // Without them the subtitle is just the CSV file's name.
      if (use.first_day) {
        subtitle +=
            ", " + DateText(*use.first_day) + " to " + DateText(*use.last_day);
      }
      // The chart is written before the report is printed, so when it cannot be written the run
      // fails with nothing on the output stream.
      WriteUseChart(request.chart_file, use, {subtitle, decimal_separator});
    }
    out << FormatReport(use, request.format, decimal_separator) << std::flush;
  } catch (const std::exception& failure) {
    err << FailureTextNamingFile(failure) << '\n';
    return kExitRunFailed;
  }
  return kExitSuccess;
}

// This and the three options after it stand outside the unnamed namespace because other commands
// use them. A constexpr object would otherwise be local to its file; the extern declaration in the
// header, included above, is what makes it visible elsewhere.
constexpr Option kTariffsOption{"--tariffs", "", "FILE",
                                "the dated tariffs; default [REPORT] Tariffs,\n"
                                "else Tariffs.csv beside the CSV file",
                                &CommandLine::tariffs};
constexpr Option kBillingStartOption{"--billing-start", "", "MM-DD",
                                     "the billing year's first day; default\n"
                                     "[REPORT] BillingStart, else 01-01",
                                     &CommandLine::billing_start};
constexpr Option kTemperaturesOption{
    "--temperatures", "", "FILE",
    "daily mean outdoor temperatures (Date;\n"
    "Temperature); default [REPORT] Temperatures",
    &CommandLine::temperatures};
constexpr Option kEventsOption{"--events", "", "FILE",
                               "what happened to the meter (Date;Event;Value;\n"
                               "Note); default [REPORT] Events, else\n"
                               "Events.csv beside the CSV file",
                               &CommandLine::events};

namespace {

// The choices repeat the words named in the message of ReadShapeOptions; a new period kind has to
// be added to ParsePeriodKind, to that message, to the help and here.
constexpr Option kBy{.name = "--by",
                     .short_name = "",
                     .value = "PERIOD",
                     .help =
                         "day, week (ISO), month (default), year or bill\n"
                         "(the billing year)",
                     .text = &CommandLine::by,
                     .flag = nullptr,
                     .choices = "day|week|month|year|bill"};
constexpr Option kFrom{"--from", "", "DATE",
                       "count the days from DATE (yyyy-mm-dd) on",
                       &CommandLine::from};
constexpr Option kTo{"--to", "", "DATE", "count the days up to DATE, included",
                     &CommandLine::to};
// Must be greater than 0 when given, unlike the price. Without any factor the price applies per
// unit of reading.
constexpr Option kFactor{"--factor", "", "X",
                         "energy per unit of reading (kWh per m3: calorific\n"
                         "value times z-number); default [REPORT] Factor",
                         &CommandLine::factor};
constexpr Option kPrice{"--price", "", "P",
                        "price per unit of energy (per unit of reading\n"
                        "without a factor); default [REPORT] Price",
                        &CommandLine::price};
// A switch is tied to a bool in CommandLine, which MakeReportRequest copies as it is; no reader
// checks it, and the same goes for --forecast.
constexpr Option kCompare = Switch(
    "--compare", "add the same period a year before", &CommandLine::compare);
constexpr Option kForecast =
    Switch("--forecast", "add where the open period is heading",
           &CommandLine::forecast);
// The three words match the ones in the message of ReadShapeOptions and have to change along with
// ParseReportFormat.
constexpr Option kFormat{.name = "--format",
                         .short_name = "",
                         .value = "F",
                         .help = "table (default), csv or json",
                         .text = &CommandLine::format,
                         .flag = nullptr,
                         .choices = "table|csv|json"};
constexpr Option kChart{"--chart", "", "FILE",
                        "also write an SVG chart of the periods to FILE",
                        &CommandLine::chart};

// Holds the same options as kOptions below, in the same order, but without kCsvOption and
// kConfigOption. A new report option belongs in both lists.
constexpr const Option* kOwnOptions[] = {&kBy,
                                         &kFrom,
                                         &kTo,
                                         &kFactor,
                                         &kPrice,
                                         &kTariffsOption,
                                         &kBillingStartOption,
                                         &kTemperaturesOption,
                                         &kEventsOption,
                                         &kCompare,
                                         &kForecast,
                                         &kFormat,
                                         &kChart};

// The report reads the CSV file and the settings file, nothing else of a
// run's settings.
constexpr const Option* kOptions[] = {&kCsvOption,
                                      &kConfigOption,
                                      &kBy,
                                      &kFrom,
                                      &kTo,
                                      &kFactor,
                                      &kPrice,
                                      &kTariffsOption,
                                      &kBillingStartOption,
                                      &kTemperaturesOption,
                                      &kEventsOption,
                                      &kCompare,
                                      &kForecast,
                                      &kFormat,
                                      &kChart};

}  // namespace

// Gets its external linkage from the extern declaration in the header, as the shared options do.
// RunReport is reached through the run member, with the CommandLine that the options listed here
// fill.
constexpr Command kReportCommand{
    .name = "report",
    .summary =
        "Prints the gas use per period from the CSV file's\n"
        "readings, with energy and cost under the tariffs,\n"
        "the instalments paid, the year before, the degree\n"
        "days and the forecast when asked.",
    .options = kOptions,
    .own_options = kOwnOptions,
    .synopsis = {},
    .run = RunReport};

}  // namespace torvalin::cli
