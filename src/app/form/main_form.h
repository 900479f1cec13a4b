// The main window's logic without any window toolkit: the order of its
// start-up, runs and shut-down, and the creation, click and destruction
// steps on the four fields, the CSV table and the settings file. Each
// front end is a thin view that implements FormView and forwards its
// events here.
#ifndef TORVALIN_APP_FORM_MAIN_FORM_H_
#define TORVALIN_APP_FORM_MAIN_FORM_H_

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/form/error_box.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "table/csv_table.h"

namespace torvalin::form {

// What the form needs of the window and its controls; the error box's
// steps come with it.
class FormView : public ErrorBoxToolkit {
 public:
  // The four fields' texts in the settings file's key order, and back.
  virtual RunSettings FieldTexts() const = 0;
  virtual void SetFieldTexts(const RunSettings& settings) = 0;
  // The text area shows |lines|, each ended by a line end, with the caret
  // at the end and in view.
  virtual void ShowTable(const std::vector<std::string>& lines) = 0;
  // The imprint label's text (two lines separated by CR LF).
  virtual void SetImprint(const std::string& text) = 0;

  // Puts the window on the screen in the state the program was started
  // with.
  virtual void ShowForm() = 0;
  // The URL field takes the focus with its whole text selected.
  virtual void FocusURLField() = 0;
  // Takes the window off the screen.
  virtual void HideForm() = 0;
  // The wait cursor while |busy|, else the usual one.
  virtual void SetBusy(bool busy) = 0;
};

// Where the settings file lies (ConfigFilePath for the program). Asked
// inside FormCreate, so that a failure to find it reaches the error box.
using ConfigFileLookup = std::function<std::string()>;

class MainForm {
 public:
  // Does nothing yet: the view calls Create once its controls exist.
  MainForm(FormView& view, ConfigFileLookup config_file_lookup);

  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  // The window's events in their order; a failure of one goes to the
  // error box and no further.
  //
  // Once the controls exist: the designed texts, then FormCreate.
  void Create();
  // Shows the window with the URL field focused and its text selected.
  void Show();
  // The button's click: btnDownloadLogfilesClick with the wait cursor,
  // which is gone again before the error box shows a failure.
  void ButtonClick();
  // Hides the window, then runs FormDestroy; the first time only.
  void Shutdown();
  // A failure of any other event of the window.
  void ReportFailure(const std::exception_ptr& failure);

  // The handlers themselves, which throw on failure.
  //
  // Opens the settings file, loads the four settings into the fields,
  // empties the text area and sets the imprint. When the settings file
  // cannot be found, the fields keep their texts, the other steps are
  // done all the same and the failure is thrown at the end.
  void FormCreate();
  // Stores the four fields' texts and releases the settings file; one not
  // found at creation is looked for once more.
  void FormDestroy();
  // One collection run on the fields' texts and the CSV table; the
  // table is shown afterwards, also when the run fails.
  void btnDownloadLogfilesClick();

  // Reads the locale's decimal separator, as at start and whenever the
  // system announces a change of the regional settings.
  void ReadLocaleSettings();

  const CsvTable& Table() const { return table_; }

 private:
  void OpenINI();
  void LoadINI();
  void WriteINI();
  void ShowTable();

  FormView& view_;
  ConfigFileLookup config_file_lookup_;
  std::unique_ptr<TIniFile> mINI;
  CsvTable table_;
  std::string decimal_separator_;
  bool shut_down_ = false;
};

}  // namespace torvalin::form

#endif  // TORVALIN_APP_FORM_MAIN_FORM_H_
