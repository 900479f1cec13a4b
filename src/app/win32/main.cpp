// Start-up and shut-down of the window program on Windows.
#include <windows.h>

#include <exception>

#include "app/win32/error_box.h"
#include "app/win32/uMain.h"
#include "settings/settings.h"

int main() {
  try {
    // Where the settings file lies is found inside FormCreate: when that
    // fails, the error box says so and the window opens with its defaults.
    torvalin::win32::TForm1 form(GetModuleHandleW(nullptr),
                                 torvalin::ConfigFilePath);
    form.Show();
    // Leaving the scope then hides the window, writes the settings, and
    // destroys the controls and the window.
    return form.RunMessageLoop();
  } catch (...) {
    // No window to work in (its creation failed): the user learns why, and
    // the program ends.
    torvalin::win32::ReportFailure(std::current_exception());
    return 1;
  }
}
