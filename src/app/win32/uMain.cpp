#include "app/win32/uMain.h"

#include <commctrl.h>
#include <richedit.h>

#include <stdexcept>
#include <utility>

#include "app/form/form_layout.h"
#include "app/win32/error_box.h"
#include "platform/wide_text.h"

namespace torvalin::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"TForm1";
// Above IDOK and IDCANCEL, which the dialog navigation sends for Return
// and Esc in the other controls.
constexpr int kButtonId = 100;
constexpr int kFirstEditId = 110;

std::wstring WindowText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
  return text;
}

std::string FieldText(HWND edit) { return Utf8FromWide(WindowText(edit)); }

void SetText(HWND control, const std::string& text) {
  SetWindowTextW(control, WideFromUtf8(text).c_str());
}

[[noreturn]] void ThrowLastError(const char* what) {
  throw std::runtime_error(std::string(what) + " failed, error " +
                           std::to_string(GetLastError()));
}

}  // namespace

TForm1::TForm1(HINSTANCE instance, form::ConfigFileLookup config_file_lookup)
    : rich_edit_library_(LoadLibraryW(L"Riched20.dll")),
      form_(*this, std::move(config_file_lookup)) {
  {
    // Laid out for the layout's resolution, scaled to what the system
    // reports.
    ScreenDC screen;
    if (screen.get() != nullptr) dpi_ = GetDeviceCaps(screen.get(), LOGPIXELSY);
  }
  font_.reset(CreateFontW(-MulDiv(form::kFontPoints, dpi_, 72), 0, 0, 0,
                          FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                          WideFromUtf8(form::kFontFamily).c_str()));

  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &TForm1::WindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, L"MAINICON");
  // The icon's own small image, not the large one scaled down.
  window_class.hIconSm = static_cast<HICON>(LoadImageW(
      instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
      GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);

  // The client area at the designed size; Windows chooses the position.
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT frame = {0, 0, Scale(form::kClientWidth), Scale(form::kClientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  // Unowned and top-level: the window itself has the taskbar button.
  HWND window = CreateWindowExW(
      0, kWindowClass, WideFromUtf8(form::kCaption).c_str(), style,
      CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
      frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (window == nullptr) ThrowLastError("CreateWindowExW");
  window_.reset(window);

  // Created in tab order, which the dialog navigation follows; the button
  // comes second although it stands below the four fields.
  CreateLabeledEdit(lbledtURL, form::kURLCaption, form::kURLField,
                    kFirstEditId);
  btnDownloadLogfiles =
      CreateControl(L"BUTTON", form::kButtonCaption, WS_TABSTOP | BS_PUSHBUTTON,
                    0, kButtonId, Scaled(form::kButton));
  CreateLabeledEdit(lbledtMaxLogfilesOnServer, form::kDayCountCaption,
                    form::kDayCountField, kFirstEditId + 1);
  CreateLabeledEdit(lbledtTargetDirectory, form::kDownloadFolderCaption,
                    form::kDownloadFolderField, kFirstEditId + 2);
  CreateLabeledEdit(lbledtCsvFile, form::kCsvFileCaption, form::kCsvFileField,
                    kFirstEditId + 3);
  // Rich text mode, word wrap (no horizontal scrolling), no scroll bars,
  // Return starts a new line; the selection hides without the focus, and
  // is where it was when the focus comes back. ES_AUTOVSCROLL lets the
  // caret scroll the text into view.
  redtLog = CreateControl(
      RICHEDIT_CLASSW, "",
      WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_SAVESEL,
      0, 0, Scaled(form::kTableArea));
  SetWindowSubclass(redtLog, &TForm1::TextAreaProc, 0, 0);
  // The control's own default limit of 64K characters.
  SendMessageW(redtLog, EM_EXLIMITTEXT, 0, 0);
  lblImpressum =
      CreateControl(L"STATIC", "", SS_LEFT | SS_NOPREFIX, 0, 0,
                    {Scale(form::kImprintLeft), Scale(form::kImprintTop),
                     Scale(form::kImprintLeft), Scale(form::kImprintTop)});

  form_.Create();
}

TForm1::~TForm1() { Shutdown(); }

int TForm1::Scale(int pixels) const {
  return MulDiv(pixels, dpi_, form::kLayoutDpi);
}

RECT TForm1::Scaled(const form::Bounds& bounds) const {
  return {Scale(bounds.left), Scale(bounds.top),
          Scale(bounds.left + bounds.width), Scale(bounds.top + bounds.height)};
}

HWND TForm1::CreateControl(const wchar_t* window_class, const std::string& text,
                           DWORD style, DWORD ex_style, int id,
                           const RECT& bounds) {
  HWND control = CreateWindowExW(
      ex_style, window_class, WideFromUtf8(text).c_str(),
      WS_CHILD | WS_VISIBLE | style, bounds.left, bounds.top,
      bounds.right - bounds.left, bounds.bottom - bounds.top, window_.get(),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (control == nullptr) ThrowLastError("CreateWindowExW");
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()),
               FALSE);
  return control;
}

void TForm1::CreateLabeledEdit(HWND& edit, const char* caption,
                               const form::Bounds& bounds, int id) {
  // The label first, so it stands before its edit in the window's order
  // but takes no focus; as wide as its caption, kLabelHeight high,
  // kLabelGap above.
  const std::wstring wide_caption = WideFromUtf8(caption);
  SIZE extent = {};
  {
    ScreenDC screen;
    HGDIOBJ old = SelectObject(screen.get(), font_.get());
    GetTextExtentPoint32W(screen.get(), wide_caption.c_str(),
                          static_cast<int>(wide_caption.size()), &extent);
    SelectObject(screen.get(), old);
  }
  const int left = Scale(bounds.left);
  const int top = Scale(bounds.top - form::kLabelGap);
  // Never wrapped: where the control draws a pixel wider than measured,
  // the caption loses that pixel, not its last word.
  CreateControl(L"STATIC", caption, SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 0,
                {left, top, left + extent.cx, top + Scale(form::kLabelHeight)});
  // A sunken border, no length limit.
  edit = CreateControl(L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL,
                       WS_EX_CLIENTEDGE, id, Scaled(bounds));
  SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  SetWindowSubclass(edit, &TForm1::EditProc, 0,
                    reinterpret_cast<DWORD_PTR>(this));
}

void TForm1::Show() {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  GetStartupInfoW(&startup);
  Show((startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow
                                                     : SW_SHOWNORMAL);
}

void TForm1::Show(int show_state) {
  show_state_ = show_state;
  form_.Show();
}

void TForm1::ShowForm() {
  ShowWindow(window_.get(), show_state_);
  UpdateWindow(window_.get());
}

void TForm1::FocusURLField() {
  // The first control in the tab order; the field selects its whole text
  // as the focus comes.
  FocusControl(lbledtURL);
}

void TForm1::HideForm() { ShowWindow(window_.get(), SW_HIDE); }

void TForm1::SetBusy(bool busy) {
  if (busy) {
    cursor_before_busy_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  } else {
    SetCursor(cursor_before_busy_);
  }
}

void TForm1::ReleaseMouseCapture() { error_box_.ReleaseMouseCapture(); }

void TForm1::ShowError(const std::string& text) { error_box_.ShowError(text); }

int TForm1::RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) Deliver(message);
  return static_cast<int>(message.wParam);
}

bool TForm1::DeliverPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return false;
    Deliver(message);
  }
  return true;
}

void TForm1::Deliver(MSG& message) {
  if (HandleKey(message)) return;
  if (IsDialogMessageW(window_.get(), &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

bool TForm1::HandleKey(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  if (message.wParam == VK_RETURN && message.hwnd == btnDownloadLogfiles) {
    SendMessageW(btnDownloadLogfiles, BM_CLICK, 0, 0);
    return true;
  }
  // Esc does nothing anywhere; the rich edit, which the dialog navigation
  // puts in its dialog mode, would close the window with it.
  if (message.wParam == VK_ESCAPE) return true;
  // The text area takes Return, but Tab moves the focus on.
  if (message.wParam == VK_TAB && message.hwnd == redtLog &&
      GetKeyState(VK_CONTROL) >= 0) {
    const bool back = GetKeyState(VK_SHIFT) < 0;
    FocusControl(GetNextDlgTabItem(window_.get(), redtLog, back));
    return true;
  }
  return false;
}

void TForm1::FocusControl(HWND control) {
  if (control == nullptr) return;
  SetFocus(control);
}

void TForm1::Shutdown() {
  if (window_) form_.Shutdown();
}

RunSettings TForm1::FieldTexts() const {
  return {FieldText(lbledtURL), FieldText(lbledtMaxLogfilesOnServer),
          FieldText(lbledtTargetDirectory), FieldText(lbledtCsvFile)};
}

void TForm1::SetFieldTexts(const RunSettings& settings) {
  SetText(lbledtURL, settings.url);
  SetText(lbledtMaxLogfilesOnServer, settings.day_count);
  SetText(lbledtTargetDirectory, settings.download_folder);
  SetText(lbledtCsvFile, settings.csv_file);
}

void TForm1::ShowTable(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  SetText(redtLog, text);
  // The caret to the end, scrolled into view: the newest rows show.
  GETTEXTLENGTHEX count = {GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LONG end = static_cast<LONG>(SendMessageW(
      redtLog, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&count), 0));
  CHARRANGE caret = {end, end};
  SendMessageW(redtLog, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
  SendMessageW(redtLog, EM_SCROLLCARET, 0, 0);
}

void TForm1::SetImprint(const std::string& text) {
  SetText(lblImpressum, text);
  // The label sizes itself to its text, from its top left corner.
  const std::wstring wide = WideFromUtf8(text);
  RECT bounds = {0, 0, 0, 0};
  {
    ScreenDC screen;
    HGDIOBJ old = SelectObject(screen.get(), font_.get());
    DrawTextW(screen.get(), wide.c_str(), static_cast<int>(wide.size()),
              &bounds, DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
    SelectObject(screen.get(), old);
  }
  SetWindowPos(lblImpressum, nullptr, 0, 0, bounds.right, bounds.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form =
      reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr || !form->window_) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  // No failure may cross into Windows: it goes to the error box here.
  try {
    return form->HandleMessage(message, wparam, lparam);
  } catch (...) {
    form->form_.ReportFailure(std::current_exception());
    return 0;
  }
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND window = window_.get();
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == kButtonId && HIWORD(wparam) == BN_CLICKED &&
          reinterpret_cast<HWND>(lparam) == btnDownloadLogfiles) {
        form_.ButtonClick();
      }
      // Neither Return (IDOK) nor Esc (IDCANCEL) elsewhere does anything.
      return 0;
    case WM_ACTIVATE:
      // The focus goes back where it was when the window is active again;
      // the selection stays as it was.
      if (LOWORD(wparam) == WA_INACTIVE) {
        focus_before_deactivation_ = GetFocus();
      } else if (HIWORD(wparam) != 0) {
        // Active but minimised: no control may take the focus yet.
      } else if (focus_before_deactivation_ != nullptr &&
                 IsChild(window, focus_before_deactivation_)) {
        restoring_focus_ = true;
        SetFocus(focus_before_deactivation_);
        restoring_focus_ = false;
        return 0;
      } else if (!IsChild(window, GetFocus())) {
        // The first activation that can take it (after a minimised start
        // the focus set at showing was refused): as on a normal start.
        FocusURLField();
        return 0;
      }
      break;
    case WM_CLOSE:
      // The loop ends; the window stays on the screen until the exit
      // destroys it.
      PostQuitMessage(0);
      return 0;
    case WM_ENDSESSION:
      // Windows ends the session while the program is idle: it exits at
      // once, the settings written as after a close.
      if (wparam != FALSE) Shutdown();
      return 0;
    case WM_SETTINGCHANGE:
      if (lparam != 0 &&
          lstrcmpiW(reinterpret_cast<const wchar_t*>(lparam), L"intl") == 0) {
        form_.ReadLocaleSettings();
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK TForm1::EditProc(HWND edit, UINT message, WPARAM wparam,
                                  LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  const LRESULT result = DefSubclassProc(edit, message, wparam, lparam);
  if (message == WM_SETFOCUS) {
    // The whole text is selected whenever the focus comes other than by a
    // click of the left button or by the window becoming active again.
    const auto* form = reinterpret_cast<const TForm1*>(data);
    if (!form->restoring_focus_ && GetKeyState(VK_LBUTTON) >= 0) {
      SendMessageW(edit, EM_SETSEL, 0, -1);
    }
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(edit, &TForm1::EditProc, 0);
  }
  return result;
}

LRESULT CALLBACK TForm1::TextAreaProc(HWND area, UINT message, WPARAM wparam,
                                      LPARAM lparam, UINT_PTR, DWORD_PTR) {
  const LRESULT result = DefSubclassProc(area, message, wparam, lparam);
  if (message == WM_GETDLGCODE) {
    // The dialog navigation selects the whole text of a control that says
    // it has a selection, as the focus comes by Tab; the text area keeps
    // its caret where it was.
    return result & ~static_cast<LRESULT>(DLGC_HASSETSEL);
  }
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(area, &TForm1::TextAreaProc, 0);
  }
  return result;
}

}  // namespace torvalin::win32
