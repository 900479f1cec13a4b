/*
 * Builds the main window from the captions and bounds of the form layout and leaves its behaviour
 * to form_. Control runs both ways: clicks, Show, Shutdown and locale changes go to form_, which
 * works the window through the FormView overrides that read and fill the controls. Those overrides
 * dereference the control pointers, so every control has to exist before form_.Create() ends the
 * constructor.
 */
#include "app/qt/uMain.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QStringList>
#include <utility>

#include "app/form/form_layout.h"
#include "app/qt/window_font.h"

namespace torvalin::qt {

namespace {

QString ToQString(const std::string& text) {
  return QString::fromStdString(text);
}

std::string ToStdString(const QString& text) { return text.toStdString(); }

void Place(QWidget* control, const form::Bounds& bounds) {
  control->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

// Uses SetBounds where Place uses setGeometry, because the caption label has to be positioned
// along with the edit.
TLabeledEdit* MakeEdit(const char* name, const char* caption,
                       const form::Bounds& bounds, QWidget* parent) {
  auto* edit = new TLabeledEdit(QString::fromUtf8(caption), parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->SetBounds(bounds.left, bounds.top, bounds.width, bounds.height);
  return edit;
}

}  // namespace

// The lambda keeps its own copy of the path, so the lookup does not depend on the caller's string.
TForm1::TForm1(const std::string& config_file_path, QWidget* parent)
    : TForm1([config_file_path] { return config_file_path; }, parent) {}

// form_ takes *this while the control pointers are still unset. error_box_ is declared ahead of
// form_ and therefore outlives it.
TForm1::TForm1(form::ConfigFileLookup config_file_lookup, QWidget* parent)
    : QWidget(parent), form_(*this, std::move(config_file_lookup)) {
  setWindowTitle(QString::fromUtf8(form::kCaption));
  setFont(WindowFont());  // before the controls, which inherit it
  resize(form::kClientWidth, form::kClientHeight);

  // Created in declared order; every control keeps its place and size
  // when the window is resized (no layout).
  lbledtURL = MakeEdit("lbledtURL", form::kURLCaption, form::kURLField, this);

  btnDownloadLogfiles =
      new TButton(QString::fromUtf8(form::kButtonCaption), this);
  btnDownloadLogfiles->setObjectName(QStringLiteral("btnDownloadLogfiles"));
  Place(btnDownloadLogfiles, form::kButton);

  lbledtMaxLogfilesOnServer =
      MakeEdit("lbledtMaxLogfilesOnServer", form::kDayCountCaption,
               form::kDayCountField, this);
  lbledtTargetDirectory =
      MakeEdit("lbledtTargetDirectory", form::kDownloadFolderCaption,
               form::kDownloadFolderField, this);
  lbledtCsvFile = MakeEdit("lbledtCsvFile", form::kCsvFileCaption,
                           form::kCsvFileField, this);

  redtLog = new TRichEdit(this);
  redtLog->setObjectName(QStringLiteral("redtLog"));
  Place(redtLog, form::kTableArea);

  lblImpressum = new TLabel(this);
  lblImpressum->setObjectName(QStringLiteral("lblImpressum"));
  // Only the position is set here; the size follows from the text in SetImprint.
  lblImpressum->move(form::kImprintLeft, form::kImprintTop);

  // The button comes second although it stands below the four fields.
  setTabOrder(lbledtURL, btnDownloadLogfiles);
  setTabOrder(btnDownloadLogfiles, lbledtMaxLogfilesOnServer);
  setTabOrder(lbledtMaxLogfilesOnServer, lbledtTargetDirectory);
  setTabOrder(lbledtTargetDirectory, lbledtCsvFile);
  setTabOrder(lbledtCsvFile, redtLog);

  connect(btnDownloadLogfiles, &QPushButton::clicked, this,
          [this] { form_.ButtonClick(); });

  form_.Create();
}

// Runs in the destructor's body, while form_ and the controls still exist: the members go next,
// and QWidget's destructor deletes the child controls last.
TForm1::~TForm1() { Shutdown(); }

void TForm1::Show() { form_.Show(); }

void TForm1::Shutdown() { form_.Shutdown(); }

RunSettings TForm1::FieldTexts() const {
  // The values are matched by position, so their order must stay that of RunSettings's members.
  return {
      ToStdString(lbledtURL->text()),
      ToStdString(lbledtMaxLogfilesOnServer->text()),
      ToStdString(lbledtTargetDirectory->text()),
      ToStdString(lbledtCsvFile->text()),
  };
}

void TForm1::SetFieldTexts(const RunSettings& settings) {
  lbledtURL->setText(ToQString(settings.url));
  lbledtMaxLogfilesOnServer->setText(ToQString(settings.day_count));
  lbledtTargetDirectory->setText(ToQString(settings.download_folder));
  lbledtCsvFile->setText(ToQString(settings.csv_file));
}

void TForm1::ShowTable(const std::vector<std::string>& lines) {
  // Each line as a paragraph of its own; the caret goes to the end, so
  // the rows a run has just added are in view.
  QStringList paragraphs;
  for (const std::string& line : lines) paragraphs << ToQString(line);
  redtLog->SetLines(paragraphs);
}

void TForm1::SetImprint(const std::string& text) {
  // The label breaks its lines at LF.
  lblImpressum->setText(
      ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // Without a layout nothing else resizes the label when its text changes.
  lblImpressum->adjustSize();
}

void TForm1::changeEvent(QEvent* event) {
  // A new regional format applies from the next run on.
  if (event->type() == QEvent::LocaleChange) form_.ReadLocaleSettings();
  QWidget::changeEvent(event);
}

void TForm1::ShowForm() { show(); }

void TForm1::FocusURLField() {
  // setFocus sends no focus event if the field already has the focus, so selectAll makes sure of
  // the selection in that case too.
  lbledtURL->setFocus(Qt::OtherFocusReason);
  lbledtURL->selectAll();
}

void TForm1::HideForm() { hide(); }

void TForm1::SetBusy(bool busy) {
  if (busy) {
    // Qt stacks override cursors: each call with true needs one with false, or the wait cursor
    // stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TForm1::ReleaseMouseCapture() { error_box_.ReleaseMouseCapture(); }

void TForm1::ShowError(const std::string& text) { error_box_.ShowError(text); }

}  // namespace torvalin::qt
