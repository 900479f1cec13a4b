// Start-up and shut-down of the window program on Windows.
#include <windows.h>

#include "app/win32/error_box.h"
#include "app/win32/uMain.h"
#include "settings/settings.h"

int main() {
  int exit_code = 0;
  try {
    torvalin::win32::TForm1 form(GetModuleHandleW(nullptr),
                                 torvalin::ConfigFilePath());
    form.Show();
    exit_code = form.RunMessageLoop();
    // Leaving the scope hides the window, writes the settings, then
    // destroys the controls and the window.
  } catch (...) {
    torvalin::win32::ReportFailure(std::current_exception());
  }
  return exit_code;
}
