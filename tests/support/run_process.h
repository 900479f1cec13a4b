// Runs a program to its end for the end-to-end tests, capturing what it
// prints and its exit status.
#ifndef TORVALIN_TESTS_SUPPORT_RUN_PROCESS_H_
#define TORVALIN_TESTS_SUPPORT_RUN_PROCESS_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace torvalin::testing {

struct ProcessResult {
  int exit_code = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// The command that starts |program|: the program alone, or, where it is
// built for this test's machine and that machine is emulated (a tree
// cross-built for arm, run under qemu-user), the emulator with the
// program, as the host cannot start it itself. RunProcess starts every
// program so; a test that has another program (a shell, timeout) start
// one of ours gives it this command.
std::vector<std::string> CommandFor(const std::string& program);

// Lets another thread end a program that RunProcess waits for: SIGTERM on
// Linux (the program's own clean end), TerminateProcess on Windows.
class ProcessStopper {
 public:
  // Ends the program now if it runs, else as soon as it has started.
  void Stop();

  // For RunProcess: the program has started as |process| (a pid, or a
  // process handle), or has ended (0).
  void Started(std::intptr_t process);

 private:
  std::mutex mutex_;
  std::intptr_t process_ = 0;
  bool requested_ = false;
};

// Runs |program| with |args| in |working_folder| (empty: the current one).
// The environment is this process's with LC_ALL=C, so values use ".", and
// then the "NAME=value" entries of |environment|, which win. With
// |err_file|, the standard error goes into that file, which the caller may
// read while the program runs (from another thread); with |stopper|, that
// thread may end the program.
ProcessResult RunProcess(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::string& working_folder = "",
                         const std::vector<std::string>& environment = {},
                         const std::string& err_file = "",
                         ProcessStopper* stopper = nullptr);

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_SUPPORT_RUN_PROCESS_H_
