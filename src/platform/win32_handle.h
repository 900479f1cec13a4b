// A Win32 handle that is closed when the object goes.
#ifndef TORVALIN_PLATFORM_WIN32_HANDLE_H_
#define TORVALIN_PLATFORM_WIN32_HANDLE_H_

#ifdef _WIN32

#include <windows.h>

#include <utility>

namespace torvalin {

class Win32Handle {
 public:
  Win32Handle() = default;
  explicit Win32Handle(HANDLE handle) : handle_(handle) {}
  ~Win32Handle() { Close(); }

  Win32Handle(Win32Handle&& other) noexcept : handle_(other.release()) {}
  Win32Handle& operator=(Win32Handle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.release();
    }
    return *this;
  }
  Win32Handle(const Win32Handle&) = delete;
  Win32Handle& operator=(const Win32Handle&) = delete;

  // CreateFileW fails with INVALID_HANDLE_VALUE, most others with null.
  bool valid() const {
    return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE;
  }
  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

  void Close() {
    if (valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace torvalin

#endif  // _WIN32

#endif  // TORVALIN_PLATFORM_WIN32_HANDLE_H_
