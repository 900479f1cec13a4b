// The main window on Qt: four labelled fields holding a collection run's
// settings, the button that starts a run, the text area showing the value
// table, and the imprint; a thin view over the shared form logic.
#ifndef TORVALIN_APP_QT_UMAIN_H_
#define TORVALIN_APP_QT_UMAIN_H_

#include <QWidget>
#include <string>
#include <vector>

#include "app/form/main_form.h"
#include "app/qt/controls.h"
#include "app/qt/error_box.h"
#include "settings/settings.h"
#include "table/csv_table.h"

namespace torvalin::qt {

class TForm1 : public QWidget, private form::FormView {
  Q_OBJECT

 public:
  // Creates the window and its controls, then gives them the designed
  // texts and runs FormCreate on the settings file that
  // |config_file_lookup| finds. The window is not shown yet.
  explicit TForm1(form::ConfigFileLookup config_file_lookup = ConfigFilePath,
                  QWidget* parent = nullptr);
  // The same on the settings file at |config_file_path|.
  explicit TForm1(const std::string& config_file_path,
                  QWidget* parent = nullptr);
  // Runs Shutdown if it has not run yet.
  ~TForm1() override;

  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Shows the window, the URL field focused with its text selected.
  void Show();
  // The window's destruction as the program exits: hides the window, then
  // runs FormDestroy. Does something the first time only; also used when
  // the desktop session ends.
  void Shutdown();

  // The CSV table that the text area shows.
  const CsvTable& Table() const { return form_.Table(); }

  // The controls, owned by the window (Qt's parent ownership).
  TLabeledEdit* lbledtURL;
  TButton* btnDownloadLogfiles;
  TLabeledEdit* lbledtMaxLogfilesOnServer;
  TLabeledEdit* lbledtTargetDirectory;
  TLabeledEdit* lbledtCsvFile;
  TRichEdit* redtLog;
  TLabel* lblImpressum;

 protected:
  void changeEvent(QEvent* event) override;

 private:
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

  QtErrorBox error_box_;
  form::MainForm form_;
};

}  // namespace torvalin::qt

#endif  // TORVALIN_APP_QT_UMAIN_H_
