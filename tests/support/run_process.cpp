/*
 * Runs one child program to its end, once through CreateProcessW and once through posix_spawn,
 * with _WIN32 choosing the half that is built. RunProcess points the child's input at the null
 * device and its output and error at files, builds the environment and the arguments, starts the
 * child, waits, and then reads the files into a ProcessResult. Files rather than pipes mean that
 * nothing has to be drained during the wait. A ProcessStopper is told of the process right after
 * the start and told 0 after the wait; its mutex guards that state against a Stop from another
 * thread.
 */
#include "support/run_process.h"

#ifdef _WIN32

#include <windows.h>

#include <stdexcept>
#include <utility>

#include "platform/wide_text.h"
#include "platform/win32_handle.h"
#include "support/temp_folder.h"

namespace torvalin::testing {

namespace {

using Handle = Win32Handle;

// A file the child inherits as its standard output or error.
Handle InheritableFile(const std::wstring& path, DWORD access, DWORD creation) {
  // TRUE marks the handle as inheritable; without it the child would not receive the file even
  // though CreateProcessW is told to pass handles on.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Sharing for reading and writing lets another thread open the file while the child still writes
  // to it.
  Handle file(CreateFileW(path.c_str(), access,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          creation, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) throw std::runtime_error("cannot open a capture file");
  return file;
}

// |argument| quoted so that the C runtime's parser gives it back as it is.
std::wstring Quoted(const std::wstring& argument) {
  // An empty argument must be quoted as well, or it would vanish between two spaces of the command
  // line.
  if (!argument.empty() &&
      argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  // Counts backslashes not yet written, because what they become depends on the next character. In
  // a\"b the one backslash becomes 1 * 2 + 1 = 3 before the quotation mark, while in a\b c it
  // stays single.
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quotation mark are doubled, and it is escaped.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Backslashes before the closing quotation mark are doubled.
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

// This process's environment with |overrides| ("NAME=value") put in, as
// the block CreateProcessW takes.
std::wstring EnvironmentBlock(const std::vector<std::string>& overrides) {
  std::vector<std::wstring> entries;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    // The block is a run of null-terminated strings closed by an empty one, so each step skips a
    // string and its terminator.
    for (const wchar_t* entry = block; *entry != L'\0';
         entry += wcslen(entry) + 1) {
      entries.emplace_back(entry);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const std::string& entry : overrides) {
    const std::wstring wide = WideFromUtf8(entry);
    // The name keeps its "=", so that "PATH=" does not match "PATHEXT=...". Each override must
    // contain one: otherwise npos + 1 wraps to 0 and the empty name matches every entry.
    const std::wstring name = wide.substr(0, wide.find(L'=') + 1);
    // Windows compares names without regard to case.
    std::erase_if(entries, [&](const std::wstring& existing) {
      return existing.size() >= name.size() &&
             _wcsnicmp(existing.c_str(), name.c_str(), name.size()) == 0;
    });
    // Erasing before appending makes the last override of a name win, which is how a caller's
    // LC_ALL replaces the default one.
    entries.push_back(wide);
  }
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

}  // namespace

// Wine starts a Windows program from a Windows program itself.
std::vector<std::string> CommandFor(const std::string& program) {
  return {program};
}

ProcessResult RunProcess(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::string& working_folder,
                         const std::vector<std::string>& environment,
                         const std::string& err_file, ProcessStopper* stopper) {
  TempFolder captures;
  const std::string err_utf8 =
      err_file.empty() ? captures.Path("err") : err_file;
  const std::wstring out_path = WideFromUtf8(captures.Path("out"));
  const std::wstring err_path = WideFromUtf8(err_utf8);
  ProcessResult result;
  {
    // The file handles live in this inner block, so they are gone before the captures are read and
    // their folder is removed.
    Handle in = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
    Handle out = InheritableFile(out_path, GENERIC_WRITE, CREATE_ALWAYS);
    Handle err = InheritableFile(err_path, GENERIC_WRITE, CREATE_ALWAYS);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles set below are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();

    const std::wstring program_wide = WideFromUtf8(program);
    // The program comes first on the command line, since the child takes its first word as
    // argv[0].
    std::wstring command_line = Quoted(program_wide);
    for (const std::string& arg : args) {
      command_line += L' ';
      command_line += Quoted(WideFromUtf8(arg));
    }
    std::vector<std::string> overrides = {"LC_ALL=C"};
    overrides.insert(overrides.end(), environment.begin(), environment.end());
    std::wstring block = EnvironmentBlock(overrides);
    const std::wstring folder = WideFromUtf8(working_folder);

    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the mutable buffer. The Unicode flag
    // has to match the wide environment block, and a null folder means the current one.
    if (!CreateProcessW(program_wide.c_str(), command_line.data(), nullptr,
                        nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, block.data(),
                        folder.empty() ? nullptr : folder.c_str(), &startup,
                        &process)) {
      throw std::runtime_error("cannot start " + program);
    }
    Handle process_handle(process.hProcess);
    Handle thread_handle(process.hThread);
    if (stopper != nullptr) {
      stopper->Started(reinterpret_cast<std::intptr_t>(process_handle.get()));
    }
    WaitForSingleObject(process_handle.get(), INFINITE);
    // Clears the handle while process_handle is still open, so that a late Stop cannot use a
    // closed one.
    if (stopper != nullptr) stopper->Started(0);
    DWORD code = 0;
    // If the query fails, exit_code keeps its initial -1. Codes above the int range turn negative:
    // 0xC0000005 is read as -1073741819.
    if (GetExitCodeProcess(process_handle.get(), &code)) {
      result.exit_code = static_cast<int>(code);
    }
  }
  result.out = ReadBytes(captures.Path("out"));
  result.err = ReadBytes(err_utf8);
  return result;
}

// Started and Stop take the same lock and each looks at what the other recorded, so a stop takes
// effect whichever comes first. A program ended here reports exit code 1.
void ProcessStopper::Started(std::intptr_t process) {
  std::lock_guard lock(mutex_);
  process_ = process;
  if (process_ != 0 && requested_) {
    TerminateProcess(reinterpret_cast<HANDLE>(process_), 1);
  }
}

void ProcessStopper::Stop() {
  std::lock_guard lock(mutex_);
  requested_ = true;
  if (process_ != 0) TerminateProcess(reinterpret_cast<HANDLE>(process_), 1);
}

}  // namespace torvalin::testing

#else

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/temp_folder.h"

extern char** environ;

namespace torvalin::testing {

namespace {

// A temporary file name that is removed again when it goes out of scope.
class TempName {
 public:
  // mkstemp creates the file and writes the chosen name over the X's, which is why the pattern is
  // a local array and not a literal.
  TempName() {
    char pattern[] = "/tmp/torvalin-run-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    // Only the name is needed, as the child opens the file itself; the file stays in place and
    // keeps the name taken.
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

// Counts the entries without the closing null pointer, which gives the end of the range that
// RunProcess copies.
std::size_t EnvironmentSize() {
  std::size_t size = 0;
  while (environ[size] != nullptr) ++size;
  return size;
}

#ifdef TORVALIN_EMULATOR
// The ELF header up to its machine field, empty for a file that is no ELF
// program: its class and machine say which processor a program is for.
std::string ElfHead(const std::string& path) {
  // The two-byte machine field starts at offset 18, so 18 + 2 = 20 bytes are enough. A shorter
  // file fails the read and gives the empty result.
  std::string head(20, '\0');
  std::ifstream file(path, std::ios::binary);
  if (!file.read(head.data(), static_cast<std::streamsize>(head.size())) ||
      head.rfind("\x7f"
                 "ELF",
                 0) != 0) {
    return "";
  }
  return head;
}

// Byte 4 is the ELF class and bytes 18 and 19 are the machine. Empty heads are refused first, so
// two files that are not ELF never count as equal.
bool SameMachine(const std::string& head, const std::string& other) {
  return !head.empty() && !other.empty() && head[4] == other[4] &&
         head.compare(18, 2, other, 18, 2) == 0;
}
#endif

}  // namespace

std::vector<std::string> CommandFor(const std::string& program) {
#ifdef TORVALIN_EMULATOR
  // This test program runs under the emulator too, so a program for the
  // same machine as its own is one of this tree's.
  static const std::string own_head = ElfHead("/proc/self/exe");
  if (SameMachine(ElfHead(program), own_head)) {
    std::vector<std::string> command;
    // Its words are separated by "|".
    const std::string emulator = TORVALIN_EMULATOR;
    // For "a|bc" the words are 0 to 1 and 2 to 4: the second find gives npos, min cuts it to the
    // size 4, and start = 5 ends the loop.
    for (std::size_t start = 0; start <= emulator.size();) {
      const std::size_t end =
          std::min(emulator.find('|', start), emulator.size());
      command.push_back(emulator.substr(start, end - start));
      start = end + 1;
    }
    command.push_back(program);
    return command;
  }
#endif
  return {program};
}

ProcessResult RunProcess(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::string& working_folder,
                         const std::vector<std::string>& environment,
                         const std::string& err_file, ProcessStopper* stopper) {
  TempName out, err;
  // Both choices are lvalues of the same type, so this refers to one of them without a copy; both
  // outlive the function's body.
  const std::string& err_path = err_file.empty() ? err.path() : err_file;

  std::vector<std::string> env_strings(environ, environ + EnvironmentSize());
  std::vector<std::string> overrides = {"LC_ALL=C"};
  overrides.insert(overrides.end(), environment.begin(), environment.end());
  for (const std::string& entry : overrides) {
    // As on Windows the "=" belongs to the name and must be present, but here the comparison is
    // case-sensitive.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env_strings, [&](const std::string& existing) {
      return existing.rfind(name, 0) == 0;
    });
    env_strings.push_back(entry);
  }
  std::vector<char*> envp;
  // These pointers lead into env_strings, which must not change or go away before the spawn. The
  // same holds for argv and argv_strings below.
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_strings = CommandFor(program);
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries out these actions in the order they are added; the parent's own folder and
  // descriptors stay as they are.
  if (!working_folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // TempName has already created this file, so O_CREAT is not needed; the error file may be a
  // caller's path that does not exist yet.
  posix_spawn_file_actions_addopen(&actions, 1, out.path().c_str(),
                                   O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  // argv[0] is the emulator where CommandFor put one in front. posix_spawn returns the error
  // number instead of setting errno.
  int spawned =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  // Released before the check below, so that the throwing path frees it too.
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);

  if (stopper != nullptr) stopper->Started(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  if (stopper != nullptr) stopper->Started(0);
  ProcessResult result;
  // An exit with 3 gives 3, while a program ended by a signal such as SIGTERM gives -1.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadBytes(out.path());
  result.err = ReadBytes(err_path);
  return result;
}

void ProcessStopper::Started(std::intptr_t process) {
  std::lock_guard lock(mutex_);
  process_ = process;
  // A Stop that came before the start is carried out here.
  if (process_ != 0 && requested_) kill(static_cast<pid_t>(process_), SIGTERM);
}

void ProcessStopper::Stop() {
  std::lock_guard lock(mutex_);
  requested_ = true;
  if (process_ != 0) kill(static_cast<pid_t>(process_), SIGTERM);
}

}  // namespace torvalin::testing

#endif  // _WIN32
