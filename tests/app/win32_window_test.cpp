// The Win32 window itself under Wine on a virtual display, driven by the
// messages the keyboard would send, through the window's own message loop.
#include <richedit.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/win32/uMain.h"
#include "platform/wide_text.h"
#include "support/temp_folder.h"

namespace torvalin::win32 {
namespace {

constexpr int kButtonId = 100;
constexpr int kURLFieldId = 110;
constexpr int kCsvFileFieldId = 113;

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = FindWindowW(L"TForm1", nullptr);
    ASSERT_NE(window_, nullptr);
    text_area_ = FindWindowExW(window_, nullptr, RICHEDIT_CLASSW, nullptr);
    ASSERT_NE(text_area_, nullptr);
  }

  // Sends |key| to |control| as the keyboard would and delivers it; false
  // when the window was closed by it.
  bool PressKey(HWND control, WPARAM key) {
    PostMessageW(control, WM_KEYDOWN, key, 1);
    PostMessageW(control, WM_KEYUP, key, 0xC0000001);
    return form_.DeliverPendingMessages();
  }

  CHARRANGE Selection() const {
    CHARRANGE range = {};
    SendMessageW(text_area_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
  }

  LONG TextLength() const {
    GETTEXTLENGTHEX count = {GTL_NUMCHARS | GTL_PRECISE, 1200};
    return static_cast<LONG>(SendMessageW(text_area_, EM_GETTEXTLENGTHEX,
                                          reinterpret_cast<WPARAM>(&count), 0));
  }

  // A run with no day to fetch on a CSV file of |rows| rows: the table
  // shows the file.
  void ShowTableOf(int rows) {
    std::string csv = "Date;Value\r\n";
    for (int i = 0; i < rows; ++i)
      csv += "2024-01-01;" + std::to_string(i) + ".00\r\n";
    folder_.Write("Values.csv", csv);
    SetWindowTextW(GetDlgItem(window_, kURLFieldId + 1), L"0");
    SetWindowTextW(GetDlgItem(window_, kCsvFileFieldId),
                   WideFromUtf8(folder_.Path("Values.csv")).c_str());
    SendMessageW(GetDlgItem(window_, kButtonId), BM_CLICK, 0, 0);
    form_.DeliverPendingMessages();
  }

  testing::TempFolder folder_;
  const std::string config_file_ = folder_.Path("config.ini");
  TForm1 form_{GetModuleHandleW(nullptr), [this] { return config_file_; }};
  HWND window_ = nullptr;
  HWND text_area_ = nullptr;
};

TEST_F(Win32WindowTest, EscapeInTheTextAreaDoesNothing) {
  form_.Show(SW_SHOWNORMAL);
  form_.DeliverPendingMessages();
  SetFocus(text_area_);
  EXPECT_TRUE(PressKey(text_area_, VK_ESCAPE)) << "Esc closed the window";
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_TRUE(PressKey(GetDlgItem(window_, kURLFieldId), VK_ESCAPE));
}

TEST_F(Win32WindowTest, TabIntoTheTextAreaLeavesItsCaretWhereItWas) {
  form_.Show(SW_SHOWNORMAL);
  ShowTableOf(3);
  const CHARRANGE before = Selection();
  ASSERT_EQ(before.cpMin, before.cpMax);
  SetFocus(GetDlgItem(window_, kCsvFileFieldId));
  ASSERT_TRUE(PressKey(GetDlgItem(window_, kCsvFileFieldId), VK_TAB));
  ASSERT_EQ(GetFocus(), text_area_);
  const CHARRANGE after = Selection();
  EXPECT_EQ(after.cpMin, before.cpMin);
  EXPECT_EQ(after.cpMax, before.cpMax) << "the table was selected";
}

TEST_F(Win32WindowTest, TableLongerThanTheAreaShowsItsNewestRows) {
  form_.Show(SW_SHOWNORMAL);
  ShowTableOf(60);
  EXPECT_GT(SendMessageW(text_area_, EM_GETFIRSTVISIBLELINE, 0, 0), 30);
  const CHARRANGE caret = Selection();
  EXPECT_EQ(caret.cpMin, TextLength());
  EXPECT_EQ(caret.cpMax, TextLength());
}

// "start /min": the focus cannot be set while the window is minimised; the
// first activation after it gives the URL field the focus, its text
// selected, as a normal start does.
TEST_F(Win32WindowTest, MinimisedStartFocusesTheURLFieldOnRestore) {
  form_.Show(SW_SHOWMINNOACTIVE);
  form_.DeliverPendingMessages();
  ASSERT_TRUE(IsIconic(window_));
  ShowWindow(window_, SW_RESTORE);
  SetForegroundWindow(window_);
  form_.DeliverPendingMessages();
  HWND url = GetDlgItem(window_, kURLFieldId);
  EXPECT_EQ(GetFocus(), url);
  DWORD start = 0, end = 0;
  SendMessageW(url, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(url)));
}

TEST_F(Win32WindowTest, SmallIconIsTheIconsOwnSmallImage) {
  const auto small =
      reinterpret_cast<HICON>(GetClassLongPtrW(window_, GCLP_HICONSM));
  const auto large =
      reinterpret_cast<HICON>(GetClassLongPtrW(window_, GCLP_HICON));
  ASSERT_NE(small, nullptr);
  EXPECT_NE(small, large);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(small, &info));
  BITMAP bitmap = {};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask,
             sizeof bitmap, &bitmap);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  EXPECT_EQ(bitmap.bmWidth, GetSystemMetrics(SM_CXSMICON));
}

}  // namespace
}  // namespace torvalin::win32
