// The executable's path on Linux: the link /proc/self/exe.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/errors.h"
#include "platform/executable_path.h"
#include "platform/file_system.h"

namespace torvalin {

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
                        SystemError(code));
    }
    if (static_cast<size_t>(size) < buffer.size()) {
      return std::string(buffer.data(), static_cast<size_t>(size));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace torvalin
