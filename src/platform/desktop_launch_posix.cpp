/*
 * Starts the desktop's opener as a child process without waiting for it to end, and fills a buffer
 * from the kernel's random source. A failed start comes back as false, failed random bytes as an
 * exception.
 */
#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/desktop_launch.h"
#include "platform/errors.h"

extern char** environ;

namespace torvalin {

bool OpenInBrowser(const std::string& url) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener's chatter is not the program's output.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  std::string program = "xdg-open";
  // argv takes writable pointers, hence the copies; the address stays one argument whatever
  // characters it holds.
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int result =
      posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself; zero tells only that the opener started, not
  // that a page opened.
  if (result != 0) return false;
  // Reaped when it ends, so that it leaves no zombie behind.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

std::vector<unsigned char> RandomBytes(std::size_t byte_count) {
  std::vector<unsigned char> bytes(byte_count);
  std::size_t filled = 0;
  while (filled < byte_count) {
    const ssize_t got =
        getrandom(bytes.data() + filled, byte_count - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EInOutError("The system gave no random bytes",
                        std::error_code(errno, std::generic_category()));
    }
    // getrandom may give fewer bytes than asked, so the next call continues behind those already
    // filled.
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace torvalin
