/*
 * Passes the address to the system's "open" action and draws random bytes from its preferred
 * generator, judging each call by its return value.
 */
#include <windows.h>
// windows.h first: the two below need its types.
#include <bcrypt.h>
#include <shellapi.h>

#include <system_error>

#include "platform/desktop_launch.h"
#include "platform/errors.h"
#include "platform/wide_text.h"

namespace torvalin {

bool OpenInBrowser(const std::string& url) {
  const std::wstring wide = WideFromUtf8(url);
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
      nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW tells success by a value above 32.
  return result > 32;
}

std::vector<unsigned char> RandomBytes(std::size_t byte_count) {
  std::vector<unsigned char> bytes(byte_count);
  // With this flag the algorithm handle has to be null; one successful call fills the whole
  // buffer.
  const NTSTATUS status =
      BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(byte_count),
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  // NTSTATUS is signed and its error codes have the top bit set, so they are negative.
  if (status < 0) {
    throw EInOutError(
        "The system gave no random bytes",
        std::error_code(static_cast<int>(status), std::system_category()));
  }
  return bytes;
}

}  // namespace torvalin
