// The main window's logic without any window toolkit: the creation, click
// and destruction steps on the four fields, the value table and the
// settings file. Each front end is a thin view that implements FormView
// and calls these steps from its events.
#ifndef TORVALIN_APP_FORM_MAIN_FORM_H_
#define TORVALIN_APP_FORM_MAIN_FORM_H_

#include <memory>
#include <string>
#include <vector>

#include "settings/ini_file.h"
#include "settings/settings.h"
#include "table/value_table.h"

namespace torvalin::form {

// What the steps need of the window's controls.
class FormView {
 public:
  virtual ~FormView() = default;

  // The four fields' texts in the settings file's key order, and back.
  virtual RunSettings FieldTexts() const = 0;
  virtual void SetFieldTexts(const RunSettings& settings) = 0;
  // The text area shows |lines|, each ended by a line end, with the caret
  // at the end and in view.
  virtual void ShowTable(const std::vector<std::string>& lines) = 0;
  // The imprint label's text (two lines separated by CR LF).
  virtual void SetImprint(const std::string& text) = 0;
};

// The two-line imprint text, lines separated by CR LF.
std::string ImprintText();

class MainForm {
 public:
  // Does nothing yet: the view calls FormCreate once its controls exist.
  MainForm(FormView& view, std::string config_file_path);

  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  // Opens the settings file, loads the four settings into the fields,
  // empties the text area and sets the imprint.
  void FormCreate();
  // Stores the four fields' texts and releases the settings file.
  void FormDestroy();
  // One collection run on the fields' texts and the value table; the
  // table is shown afterwards, also when the run fails.
  void btnDownloadLogfilesClick();

  // Reads the locale's decimal separator, as at start and whenever the
  // system announces a change of the regional settings.
  void ReadLocaleSettings();

  const ValueTable& Table() const { return table_; }

 private:
  void LoadINI();
  void WriteINI();
  void ShowTable();

  FormView& view_;
  std::string config_file_path_;
  std::unique_ptr<TIniFile> mINI;
  ValueTable table_;
  std::string decimal_separator_;
};

}  // namespace torvalin::form

#endif  // TORVALIN_APP_FORM_MAIN_FORM_H_
