// The command line of meter-sim: its options, their usage text and how
// they are read.
#ifndef TORVALIN_TOOLS_METER_SIM_SIM_OPTIONS_H_
#define TORVALIN_TOOLS_METER_SIM_SIM_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace torvalin::meter_sim {

struct Options {
  std::uint16_t port = 0;
  int days = 30;
  std::uint32_t seed = 1;
  std::string temperatures;  // the file to write them to; empty: none
};

inline constexpr std::string_view kUsage =
    "usage: meter-sim [--port P] [--days K] [--seed S] [--temperatures FILE]\n"
    "Serves a simulated gas meter's daily log files on 127.0.0.1:P (0: any\n"
    "free port) for the K days before today (default 30); S varies the\n"
    "readings (default 1). The use follows a yearly curve of the outdoor\n"
    "temperature; with FILE, the daily means of those K days are first\n"
    "written there (Date;Temperature). Stop it with Ctrl+C or SIGTERM.\n";

// The options of |arguments| (those after the program's name). nullopt
// for bad usage, told on |errors|; |help| is set for --help or -h.
std::optional<Options> ParseArguments(
    const std::vector<std::string_view>& arguments, bool& help,
    std::ostream& errors);

}  // namespace torvalin::meter_sim

#endif  // TORVALIN_TOOLS_METER_SIM_SIM_OPTIONS_H_
