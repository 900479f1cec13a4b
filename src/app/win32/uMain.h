// The main window on the Win32 API: labelled EDIT fields, the BUTTON, the
// rich edit text area and the STATIC imprint, laid out as designed at the
// system's resolution; a thin view over the shared form logic.
#ifndef TORVALIN_APP_WIN32_UMAIN_H_
#define TORVALIN_APP_WIN32_UMAIN_H_

#include <windows.h>

#include <string>
#include <vector>

#include "app/form/form_layout.h"
#include "app/form/main_form.h"
#include "app/win32/error_box.h"
#include "app/win32/handles.h"
#include "settings/settings.h"

namespace torvalin::win32 {

class TForm1 : private form::FormView {
 public:
  // Creates the window and its controls, hidden, then gives them the
  // designed texts and runs FormCreate on the settings file that
  // |config_file_lookup| finds.
  TForm1(HINSTANCE instance, form::ConfigFileLookup config_file_lookup);
  // Runs Shutdown if it has not run yet; then the controls and the window
  // are destroyed.
  ~TForm1() override;

  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Shows the window in the state the program was started with (a
  // shortcut's maximised or minimised), the URL field focused with its
  // text selected; or in |show_state| (SW_SHOWNORMAL, ...).
  void Show();
  void Show(int show_state);
  // Delivers messages until the window is closed; gives the exit code.
  int RunMessageLoop();
  // Delivers the messages waiting, as RunMessageLoop does, and returns
  // when there are none; false once the window has been closed. For tests.
  bool DeliverPendingMessages();
  // Hides the window, then runs FormDestroy; the first time only.
  void Shutdown();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam);
  static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wparam,
                                   LPARAM lparam, UINT_PTR id, DWORD_PTR data);
  static LRESULT CALLBACK TextAreaProc(HWND area, UINT message, WPARAM wparam,
                                       LPARAM lparam, UINT_PTR id,
                                       DWORD_PTR data);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // Keys the window handles before the focused control: Return on the
  // button presses it, Tab and Shift+Tab move the focus in tab order, Esc
  // does nothing.
  bool HandleKey(const MSG& message);
  // One message of the loop, keys first, then the dialog navigation.
  void Deliver(MSG& message);
  void FocusControl(HWND control);

  // form::FormView
  RunSettings FieldTexts() const override;
  void SetFieldTexts(const RunSettings& settings) override;
  void ShowTable(const std::vector<std::string>& lines) override;
  void SetImprint(const std::string& text) override;
  void ShowForm() override;
  void FocusURLField() override;
  void HideForm() override;
  void SetBusy(bool busy) override;
  void ReleaseMouseCapture() override;
  void ShowError(const std::string& text) override;

  HWND CreateControl(const wchar_t* window_class, const std::string& text,
                     DWORD style, DWORD ex_style, int id, const RECT& bounds);
  void CreateLabeledEdit(HWND& edit, const char* caption,
                         const form::Bounds& bounds, int id);
  RECT Scaled(const form::Bounds& bounds) const;
  int Scale(int pixels) const;

  UniqueModule rich_edit_library_;
  UniqueFont font_;
  int dpi_ = form::kLayoutDpi;
  UniqueWindow window_;
  // The controls in tab order, owned by the window.
  HWND lbledtURL = nullptr;
  HWND btnDownloadLogfiles = nullptr;
  HWND lbledtMaxLogfilesOnServer = nullptr;
  HWND lbledtTargetDirectory = nullptr;
  HWND lbledtCsvFile = nullptr;
  HWND redtLog = nullptr;
  HWND lblImpressum = nullptr;
  HWND focus_before_deactivation_ = nullptr;
  bool restoring_focus_ = false;
  HCURSOR cursor_before_busy_ = nullptr;
  int show_state_ = SW_SHOWNORMAL;
  Win32ErrorBox error_box_;
  form::MainForm form_;
};

}  // namespace torvalin::win32

#endif  // TORVALIN_APP_WIN32_UMAIN_H_
