/*
 * Starts a program with posix_spawn, waits for it to end and returns its exit code with what it
 * wrote to standard output and standard error. Both streams go to temporary files rather than
 * pipes, so a program with much output can't block on a full pipe while RunProcess sits in
 * waitpid. The files are read only after the wait and vanish when the function is left, also by an
 * exception.
 */
#include "run_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "support/temp_folder.h"

extern char** environ;

namespace torvalin::testing {

namespace {

// A temporary file name that is removed again when it goes out of scope.
class TempName {
 public:
  // mkstemp creates the file as well as the name, and the child later opens it by path, so the
  // descriptor isn't kept.
  TempName() {
    char pattern[] = "/tmp/torvalin-run-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    path_ = pattern;
  }
  ~TempName() { std::remove(path_.c_str()); }
  TempName(const TempName&) = delete;
  TempName& operator=(const TempName&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::size_t EnvironmentSize() {
  std::size_t size = 0;
  while (environ[size] != nullptr) ++size;
  return size;
}

}  // namespace

ProcessResult RunProcess(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::string& working_folder,
                         const std::vector<std::string>& environment) {
  TempName out, err;

  std::vector<std::string> env_strings(environ, environ + EnvironmentSize());
  std::vector<std::string> overrides = {"LC_ALL=C"};
  overrides.insert(overrides.end(), environment.begin(), environment.end());
  for (const std::string& entry : overrides) {
    // The '=' stays in the name: "LC_ALL=C" gives "LC_ALL=", which can't match a longer name with
    // the same start.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env_strings, [&](const std::string& existing) {
      return existing.rfind(name, 0) == 0;
    });
    // A later entry replaces an earlier one, so a caller's own LC_ALL wins over the C set above.
    env_strings.push_back(entry);
  }
  std::vector<char*> envp;
  // These pointers lead into env_strings, which must neither grow nor go away before the spawn.
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!working_folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.path().c_str(),
                                   O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.path().c_str(),
                                   O_WRONLY | O_TRUNC, 0);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr,
                            argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);

  int status = 0;
  waitpid(pid, &status, 0);
  ProcessResult result;
  // A child ended by a signal has no exit code and yields -1.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadBytes(out.path());
  result.err = ReadBytes(err.path());
  return result;
}

}  // namespace torvalin::testing
