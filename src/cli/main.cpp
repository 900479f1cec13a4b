// torvalin-cli: one collection run from the command line, for users who
// collect on a schedule (cron, a systemd timer) rather than in the window,
// and the report of the gas use the collected readings show.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/wide_text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#ifdef _WIN32
// The arguments as Windows holds them, in UTF-16, so that every character
// of a path reaches the program (main's would be in the ANSI code page).
int wmain(int argc, wchar_t** argv) {
  // Bytes go out as they are: the table's lines already end with CR LF,
  // which text mode would make CR CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(torvalin::Utf8FromWide(argv[i]));
  return torvalin::cli::RunCommandLine(args, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
  // Values are written and read with the user's decimal separator.
  std::setlocale(LC_ALL, "");
  return torvalin::cli::RunCommandLine(
      std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
#endif
