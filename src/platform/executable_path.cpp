#include "platform/executable_path.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/errors.h"
#include "platform/wide_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace torvalin {

#ifdef _WIN32

std::string ExecutablePath() {
  // Grows past MAX_PATH so that long paths are taken whole too.
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    DWORD size = GetModuleFileNameW(nullptr, buffer.data(),
                                    static_cast<DWORD>(buffer.size()));
    if (size == 0) {
      DWORD code = GetLastError();
      throw EInOutError("Cannot determine the path of the executable file",
                        static_cast<int>(code));
    }
    if (size < buffer.size()) {
      return Utf8FromWide(std::wstring_view(buffer.data(), size));
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string FolderPart(const std::string& path) {
  size_t end = path.find_last_of("\\/:");
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

#else

std::string ExecutablePath() {
  // readlink does not say whether it cut the path, so the buffer grows
  // until the link fits with room to spare.
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t size = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (size < 0) {
      int code = errno;
      throw EInOutError("Cannot determine the path of the executable file: " +
                            std::string(std::strerror(code)),
                        code);
    }
    if (static_cast<size_t>(size) < buffer.size()) {
      return std::string(buffer.data(), static_cast<size_t>(size));
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string FolderPart(const std::string& path) {
  size_t end = path.rfind('/');
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

#endif

std::string ExecutableFolder() { return FolderPart(ExecutablePath()); }

}  // namespace torvalin
