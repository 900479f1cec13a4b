// Owners of Win32 handles: each releases its handle with the call that
// belongs to it when it goes out of scope.
#ifndef TORVALIN_APP_WIN32_HANDLES_H_
#define TORVALIN_APP_WIN32_HANDLES_H_

#include <windows.h>

#include <memory>
#include <type_traits>

namespace torvalin::win32 {

struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct ModuleFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};

using UniqueWindow =
    std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;
using UniqueFont =
    std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using UniqueModule =
    std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

// A device context of the screen, released at the end of its scope.
class ScreenDC {
 public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ~ScreenDC() {
    if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
  }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;

  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace torvalin::win32

#endif  // TORVALIN_APP_WIN32_HANDLES_H_
