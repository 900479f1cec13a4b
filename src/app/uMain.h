// The main window: four labelled fields holding a collection run's
// settings, the button that starts a run, the text area showing the value
// table, and the imprint.
#ifndef TORVALIN_APP_UMAIN_H_
#define TORVALIN_APP_UMAIN_H_

#include <QLabel>
#include <QWidget>
#include <memory>
#include <string>

#include "app/controls.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "table/value_table.h"

namespace torvalin {

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Creates the window and its controls, then runs FormCreate on the
  // settings file at |config_file_path|. The window is not shown yet.
  explicit TForm1(std::string config_file_path = ConfigFilePath(),
                  QWidget* parent = nullptr);
  // Runs Shutdown if it has not run yet.
  ~TForm1() override;

  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The window's destruction as the program exits: hides the window, then
  // runs FormDestroy. Does something the first time only; also used when
  // the desktop session ends.
  void Shutdown();

  // The value table that the text area shows.
  const ValueTable& Table() const { return table_; }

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
  void showEvent(QShowEvent* event) override;

 private:
  // Event handlers.
  void FormCreate();
  void FormDestroy();
  void btnDownloadLogfilesClick();

  // The four settings into the four fields, and back.
  void LoadINI();
  void WriteINI();

  // Puts the value table's lines into the text area.
  void ShowTable();
  // The four fields' texts in the settings file's key order, and back.
  Settings FieldTexts() const;
  void SetFieldTexts(const Settings& settings);

  std::string config_file_path_;
  std::unique_ptr<TIniFile> mINI;
  ValueTable table_;
  std::string decimal_separator_;  // the locale's, re-read on its change
  bool shown_before_ = false;
  bool shut_down_ = false;
};

// The one main window while it exists (not owning; null otherwise).
extern TForm1* Form1;

}  // namespace torvalin

#endif  // TORVALIN_APP_UMAIN_H_
