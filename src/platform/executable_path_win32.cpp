// The executable's path on Windows: the module file name of the process.
#include <windows.h>

#include <vector>

#include "platform/errors.h"
#include "platform/executable_path.h"
#include "platform/wide_text.h"

namespace torvalin {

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

}  // namespace torvalin
