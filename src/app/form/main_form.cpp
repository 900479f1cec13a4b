#include "app/form/main_form.h"

#include <utility>

#include "collection/collection_run.h"
#include "platform/locale_settings.h"

#ifndef TORVALIN_VERSION
#error "TORVALIN_VERSION must come from the build (the project's version)"
#endif

namespace torvalin::form {

namespace {

// The wait cursor for as long as it lives.
class BusyCursor {
 public:
  explicit BusyCursor(FormView& view) : view_(view) { view_.SetBusy(true); }
  ~BusyCursor() { view_.SetBusy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  FormView& view_;
};

// The two-line imprint text, lines separated by CR LF.
std::string ImprintText() {
  return "Torvalin " TORVALIN_VERSION "\r\nDaily gas meter values";
}

}  // namespace

MainForm::MainForm(FormView& view, ConfigFileLookup config_file_lookup)
    : view_(view),
      config_file_lookup_(std::move(config_file_lookup)),
      decimal_separator_(LocaleDecimalSeparator()) {}

void MainForm::Create() {
  // The designed texts, which the settings then replace.
  view_.SetFieldTexts(DefaultSettings());
  RunHandler(view_, [this] { FormCreate(); });
}

void MainForm::Show() {
  view_.ShowForm();
  view_.FocusURLField();
}

void MainForm::ButtonClick() {
  RunHandler(view_, [this] { btnDownloadLogfilesClick(); });
}

void MainForm::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  view_.HideForm();  // the window disappears before the settings are written
  RunHandler(view_, [this] { FormDestroy(); });
}

void MainForm::ReportFailure(const std::exception_ptr& failure) {
  ::torvalin::form::ReportFailure(view_, failure);
}

void MainForm::FormCreate() {
  std::exception_ptr settings_failure;
  try {
    OpenINI();
    LoadINI();
  } catch (...) {
    // The window is of use without its settings: the rest is set up all
    // the same, and the user learns why the settings are missing.
    settings_failure = std::current_exception();
  }
  table_.Clear();
  ShowTable();
  view_.SetImprint(ImprintText());
  if (settings_failure) std::rethrow_exception(settings_failure);
}

void MainForm::FormDestroy() {
  if (!mINI) OpenINI();
  WriteINI();
  mINI.reset();
}

void MainForm::btnDownloadLogfilesClick() {
  // No event is processed until the run has ended: the window neither
  // repaints nor takes input, and runs cannot overlap.
  BusyCursor busy(view_);
  const RunSettings settings = view_.FieldTexts();
  RunEnvironment environment;
  environment.decimal_separator = decimal_separator_;
  try {
    DownloadLogfiles(settings, table_, environment);
  } catch (...) {
    // The rows appended before the failure are shown all the same.
    ShowTable();
    throw;
  }
  ShowTable();
}

void MainForm::ReadLocaleSettings() {
  decimal_separator_ = LocaleDecimalSeparator();
}

void MainForm::OpenINI() {
  mINI = std::make_unique<TIniFile>(config_file_lookup_());
}

void MainForm::LoadINI() { view_.SetFieldTexts(::torvalin::LoadINI(*mINI)); }

void MainForm::WriteINI() { ::torvalin::WriteINI(*mINI, view_.FieldTexts()); }

void MainForm::ShowTable() { view_.ShowTable(table_.lines()); }

}  // namespace torvalin::form
