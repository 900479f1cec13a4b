/*
 * Reads option and value pairs from left to right over the defaults of Options; a repeated option
 * overwrites the earlier value, and the first error ends the reading with one message.
 */
#include "sim_options.h"

#include <charconv>
#include <system_error>

namespace torvalin::meter_sim {

namespace {

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "80x" stops at the x and is refused, as are an empty text
  // and 70000 for the 16-bit port.
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

std::optional<Options> ParseArguments(
    const std::vector<std::string_view>& arguments, bool& help,
    std::ostream& errors) {
  Options options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Tested before the missing-value check because help takes no value; arguments after it are
    // not read.
    if (argument == "--help" || argument == "-h") {
      help = true;
      return options;
    }
    if (i + 1 >= arguments.size()) {
      errors << "meter-sim: missing value after " << argument << "\n";
      return std::nullopt;
    }
    const std::string_view value = arguments[++i];
    bool ok = false;
    if (argument == "--port") {
      ok = ParseNumber(value, options.port);
    } else if (argument == "--days") {
      // "-1" parses as an int, so the sign needs its own test; for the unsigned options from_chars
      // refuses a minus.
      ok = ParseNumber(value, options.days) && options.days >= 0;
    } else if (argument == "--seed") {
      ok = ParseNumber(value, options.seed);
    } else if (argument == "--temperatures") {
      options.temperatures = value;
      ok = !value.empty();
    } else {
      errors << "meter-sim: unknown option " << argument << "\n";
      return std::nullopt;
    }
    if (!ok) {
      errors << "meter-sim: bad value for " << argument << ": " << value
             << "\n";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace torvalin::meter_sim
