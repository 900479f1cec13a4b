// The order of the window's start-up, runs and shut-down, on a view that
// records the calls the form makes of it.
#include "app/form/main_form.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "loopback/loopback_server.h"
#include "settings/settings.h"
#include "support/temp_folder.h"

namespace torvalin::form {
namespace {

using Calls = std::vector<std::string>;

class RecordingView : public FormView {
 public:
  RunSettings FieldTexts() const override {
    calls.push_back("FieldTexts");
    return fields;
  }
  void SetFieldTexts(const RunSettings& settings) override {
    calls.push_back("SetFieldTexts " + settings.day_count);
    fields = settings;
  }
  void ShowTable(const std::vector<std::string>& lines) override {
    calls.push_back("ShowTable " + std::to_string(lines.size()));
  }
  void SetImprint(const std::string&) override {
    calls.push_back("SetImprint");
  }
  void ShowForm() override { calls.push_back("ShowForm"); }
  void FocusURLField() override { calls.push_back("FocusURLField"); }
  void HideForm() override { calls.push_back("HideForm"); }
  void SetBusy(bool busy) override {
    calls.push_back(busy ? "SetBusy on" : "SetBusy off");
  }
  void ReleaseMouseCapture() override {
    calls.push_back("ReleaseMouseCapture");
  }
  void ShowError(const std::string& text) override {
    calls.push_back("ShowError " + text);
  }

  mutable Calls calls;
  RunSettings fields;
};

class MainFormTest : public ::testing::Test {
 protected:
  // A form on |config_file| that has gone through its start-up; the
  // record starts afresh after it.
  void Start() {
    form_.Create();
    view_.calls.clear();
  }

  testing::TempFolder folder_;
  std::string config_file_ = folder_.Path("config.ini");
  RecordingView view_;
  MainForm form_{view_, [this] { return config_file_; }};
};

TEST_F(MainFormTest, StartUpGivesDefaultsThenSettingsThenShows) {
  folder_.Write("config.ini", "[MAIN]\r\nCountLogfiles=5\r\n");
  form_.Create();
  form_.Show();
  const std::string defaults = DefaultSettings().day_count;
  ASSERT_NE(defaults, "5");
  EXPECT_EQ(view_.calls,
            (Calls{"SetFieldTexts " + defaults, "SetFieldTexts 5",
                   "ShowTable 0", "SetImprint", "ShowForm", "FocusURLField"}));
}

struct RunCase {
  const char* day_count;
  Calls calls;
};

TEST_F(MainFormTest, RunIsBusyShowsTableAndEndsBusyBeforeErrorBox) {
  const RunCase cases[] = {
      // No day to fetch: the CSV file's header is the whole table.
      {"0", {"SetBusy on", "FieldTexts", "ShowTable 1", "SetBusy off"}},
      {"abc",
       {"SetBusy on", "FieldTexts", "ShowTable 1", "SetBusy off",
        "ReleaseMouseCapture",
        "ShowError 'abc' is not a valid integer value."}},
  };
  Start();
  for (const RunCase& c : cases) {
    view_.fields = {"http://127.0.0.1:1/log/", c.day_count,
                    folder_.Path("logs/"), folder_.Path("Values.csv")};
    view_.calls.clear();
    form_.ButtonClick();
    EXPECT_EQ(view_.calls, c.calls) << c.day_count;
  }
}

// A day whose value does not convert: the run goes on and saves, the
// table is shown with the other days, and only then the error box tells
// of the bad value.
TEST_F(MainFormTest, BadValueShowsTheErrorBoxAfterTheWholeRun) {
  // The older day's log is good, the newer one's is not.
  std::atomic<int> requests{0};
  loopback::LoopbackServer meter([&requests](loopback::Connection& c) {
    c.ReadRequestHead(std::chrono::seconds(10));
    const std::string body =
        ++requests == 1 ? "10:00:00.000 Value: 12.5 Error: no error\r\n"
                        : "10:00:00.000 Value: nan Error: no error\r\n";
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body);
  });
  Start();
  view_.fields = {meter.BaseUrl() + "/log/", "2", folder_.Path("logs/"),
                  folder_.Path("Values.csv")};
  form_.ButtonClick();
  EXPECT_EQ(view_.calls,
            (Calls{"SetBusy on", "FieldTexts", "ShowTable 2", "SetBusy off",
                   "ReleaseMouseCapture",
                   "ShowError 'nan' is not a valid floating point value."}));
  EXPECT_EQ(requests, 2);
  ASSERT_EQ(form_.Table().lines().size(), 2u);
  EXPECT_EQ(testing::ReadBytes(folder_.Path("Values.csv")),
            form_.Table().Text());
}

TEST_F(MainFormTest, ShutdownHidesThenSavesOnce) {
  Start();
  view_.fields.day_count = "9";
  form_.Shutdown();
  EXPECT_EQ(view_.calls, (Calls{"HideForm", "FieldTexts"}));
  EXPECT_EQ(TIniFile(config_file_).ReadString("MAIN", "CountLogfiles", "-"),
            "9");

  view_.fields.day_count = "10";
  form_.Shutdown();
  EXPECT_EQ(view_.calls, (Calls{"HideForm", "FieldTexts"}));
  EXPECT_EQ(TIniFile(config_file_).ReadString("MAIN", "CountLogfiles", "-"),
            "9");
}

TEST(MainFormShutdownTest, FailingSaveShowsOneBoxAfterHide) {
  testing::TempFolder folder;
  // A settings file in a folder that does not exist cannot be written.
  const std::string config_file = folder.Path("missing/config.ini");
  RecordingView view;
  MainForm form(view, [config_file] { return config_file; });
  form.Create();
  view.calls.clear();
  form.Shutdown();
  form.Shutdown();
  EXPECT_EQ(view.calls,
            (Calls{"HideForm", "FieldTexts", "ReleaseMouseCapture",
                   "ShowError Unable to write to " + config_file + "."}));
}

// A settings file beyond the bound is not read: the box says so, the
// window comes up with the defaults, and shutting it down writes nothing
// over the file.
TEST_F(MainFormTest, OversizedSettingsFileShowsBoxAndIsNotOverwritten) {
  folder_.Write("config.ini", "[MAIN]\r\nCountLogfiles=5\r\n");
  std::filesystem::resize_file(config_file_, TIniFile::kMaxFileBytes + 1);
  form_.Create();
  const std::string defaults = DefaultSettings().day_count;
  EXPECT_EQ(view_.calls, (Calls{"SetFieldTexts " + defaults, "ShowTable 0",
                                "SetImprint", "ReleaseMouseCapture",
                                "ShowError Unable to read " + config_file_ +
                                    ": the file is larger than 16 MB."}));
  view_.calls.clear();
  form_.Shutdown();
  EXPECT_EQ(view_.calls,
            (Calls{"HideForm", "FieldTexts", "ReleaseMouseCapture",
                   "ShowError Unable to write to " + config_file_ + "."}));
  EXPECT_EQ(std::filesystem::file_size(config_file_),
            TIniFile::kMaxFileBytes + 1);
}

// Where the settings file lies cannot be found (the executable's path
// cannot be read, say): the window comes up with its defaults all the
// same, after the box that says why.
class UnknownConfigFileTest : public ::testing::Test {
 protected:
  static constexpr char kReason[] =
      "Cannot determine the path of the executable file";

  testing::TempFolder folder_;
  std::string config_file_ = folder_.Path("config.ini");
  bool found_at_shutdown_ = false;
  int lookups_ = 0;
  RecordingView view_;
  MainForm form_{view_, [this] {
                   ++lookups_;
                   if (!found_at_shutdown_ || lookups_ == 1) {
                     throw std::runtime_error(kReason);
                   }
                   return config_file_;
                 }};
};

TEST_F(UnknownConfigFileTest, StartUpShowsBoxThenWindowWithDefaults) {
  form_.Create();
  form_.Show();
  EXPECT_EQ(view_.calls,
            (Calls{"SetFieldTexts " + DefaultSettings().day_count,
                   "ShowTable 0", "SetImprint", "ReleaseMouseCapture",
                   "ShowError " + std::string(kReason) + ".", "ShowForm",
                   "FocusURLField"}));
  EXPECT_EQ(lookups_, 1);
}

TEST_F(UnknownConfigFileTest, ShutdownLooksAgainAndSaysWhenStillUnknown) {
  form_.Create();
  view_.calls.clear();
  form_.Shutdown();
  EXPECT_EQ(view_.calls, (Calls{"HideForm", "ReleaseMouseCapture",
                                "ShowError " + std::string(kReason) + "."}));
  EXPECT_EQ(lookups_, 2);
}

TEST_F(UnknownConfigFileTest, ShutdownWritesWhereTheFileIsFoundByThen) {
  found_at_shutdown_ = true;
  form_.Create();
  view_.fields.day_count = "4";
  view_.calls.clear();
  form_.Shutdown();
  EXPECT_EQ(view_.calls, (Calls{"HideForm", "FieldTexts"}));
  EXPECT_EQ(TIniFile(config_file_).ReadString("MAIN", "CountLogfiles", "-"),
            "4");
}

TEST_F(MainFormTest, FailureOfAnotherEventGoesToErrorBox) {
  Start();
  form_.ReportFailure(std::make_exception_ptr(std::runtime_error("Broken")));
  EXPECT_EQ(view_.calls, (Calls{"ReleaseMouseCapture", "ShowError Broken."}));
}

}  // namespace
}  // namespace torvalin::form
