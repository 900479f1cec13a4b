// The executable's path on Windows: the module file name of the process.
#include <windows.h>

#include <vector>

#include "platform/errors.h"
#include "platform/executable_path.h"
#include "platform/file_system.h"
#include "platform/wide_text.h"

namespace torvalin {

std::string ExecutablePath() {
  // Room for the longest path without the "\\?\" prefix and its null;
  // grown past it so that long paths are taken whole too.
  std::vector<wchar_t> buffer(kWindowsMaxPath + 1);
  for (;;) {
    DWORD size = GetModuleFileNameW(nullptr, buffer.data(),
                                    static_cast<DWORD>(buffer.size()));
    if (size == 0) {
      DWORD code = GetLastError();
      throw EInOutError("Cannot determine the path of the executable file",
                        SystemError(static_cast<int>(code)));
    }
    if (size < buffer.size()) {
      return Utf8FromWide(std::wstring_view(buffer.data(), size));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace torvalin
