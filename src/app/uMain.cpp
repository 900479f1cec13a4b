#include "app/uMain.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QShowEvent>
#include <QStringList>
#include <utility>

#include "app/application.h"
#include "app/window_font.h"
#include "collection/collection_run.h"
#include "platform/locale_settings.h"

#ifndef TORVALIN_VERSION
#error "TORVALIN_VERSION must come from the build (the project's version)"
#endif

namespace torvalin {

TForm1* Form1 = nullptr;

namespace {

constexpr int kClientWidth = 513;
constexpr int kClientHeight = 521;
constexpr int kEditHeight = 21;

const char kImprint[] = "Torvalin " TORVALIN_VERSION
                        "\n"
                        "Daily gas meter values";

QString ToQString(const std::string& text) {
  return QString::fromStdString(text);
}

std::string ToStdString(const QString& text) { return text.toStdString(); }

// Shows the wait cursor for as long as it lives.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

TForm1::TForm1(std::string config_file_path, QWidget* parent)
    : QWidget(parent), config_file_path_(std::move(config_file_path)) {
  Form1 = this;
  setWindowTitle(QStringLiteral("Torvalin"));
  setFont(WindowFont());  // before the controls, which inherit it
  resize(kClientWidth, kClientHeight);

  // Created in declared order; every control keeps its place and size
  // when the window is resized (no layout).
  lbledtURL =
      new TLabeledEdit(QStringLiteral("URL to Logfile-Path on Device:"), this);
  lbledtURL->setObjectName(QStringLiteral("lbledtURL"));
  lbledtURL->SetBounds(28, 36, 273, kEditHeight);

  btnDownloadLogfiles =
      new TButton(QStringLiteral("Download Logfiles and generate CSV"), this);
  btnDownloadLogfiles->setObjectName(QStringLiteral("btnDownloadLogfiles"));
  btnDownloadLogfiles->setGeometry(28, 174, 273, 25);

  lbledtMaxLogfilesOnServer = new TLabeledEdit(
      QStringLiteral("Download logfiles from past # days:"), this);
  lbledtMaxLogfilesOnServer->setObjectName(
      QStringLiteral("lbledtMaxLogfilesOnServer"));
  lbledtMaxLogfilesOnServer->SetBounds(323, 36, 121, kEditHeight);

  lbledtTargetDirectory =
      new TLabeledEdit(QStringLiteral("Download Logfiles to:"), this);
  lbledtTargetDirectory->setObjectName(QStringLiteral("lbledtTargetDirectory"));
  lbledtTargetDirectory->SetBounds(28, 84, 273, kEditHeight);

  lbledtCsvFile = new TLabeledEdit(QStringLiteral("Output CSV-File:"), this);
  lbledtCsvFile->setObjectName(QStringLiteral("lbledtCsvFile"));
  lbledtCsvFile->SetBounds(28, 131, 273, kEditHeight);

  redtLog = new TRichEdit(this);
  redtLog->setObjectName(QStringLiteral("redtLog"));
  redtLog->setGeometry(28, 220, 273, 277);

  lblImpressum = new TLabel(this);
  lblImpressum->setObjectName(QStringLiteral("lblImpressum"));
  lblImpressum->move(376, 468);

  // The designed texts, which the settings then replace.
  const Settings defaults = DefaultSettings();
  SetFieldTexts(defaults);

  // The button comes second although it stands below the four fields.
  setTabOrder(lbledtURL, btnDownloadLogfiles);
  setTabOrder(btnDownloadLogfiles, lbledtMaxLogfilesOnServer);
  setTabOrder(lbledtMaxLogfilesOnServer, lbledtTargetDirectory);
  setTabOrder(lbledtTargetDirectory, lbledtCsvFile);
  setTabOrder(lbledtCsvFile, redtLog);

  connect(btnDownloadLogfiles, &QPushButton::clicked, this,
          [this] { RunHandler([this] { btnDownloadLogfilesClick(); }); });

  decimal_separator_ = LocaleDecimalSeparator();
  RunHandler([this] { FormCreate(); });
}

TForm1::~TForm1() {
  Shutdown();
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  hide();  // the window disappears before the settings are written
  RunHandler([this] { FormDestroy(); });
}

void TForm1::FormCreate() {
  mINI = std::make_unique<TIniFile>(config_file_path_);
  LoadINI();
  table_.Clear();
  ShowTable();
  lblImpressum->setText(QString::fromUtf8(kImprint));
  lblImpressum->adjustSize();
}

void TForm1::FormDestroy() {
  WriteINI();
  mINI.reset();
}

void TForm1::btnDownloadLogfilesClick() {
  const Settings fields = FieldTexts();
  const RunSettings settings{fields.url, fields.count_logfiles, fields.log,
                             fields.csv_file};
  RunEnvironment environment;
  environment.decimal_separator = decimal_separator_;

  // No event is processed until the run has ended: the window neither
  // repaints nor takes input, and runs cannot overlap.
  WaitCursor wait_cursor;
  try {
    DownloadLogfiles(settings, table_, environment);
  } catch (...) {
    // The rows appended before the failure are shown all the same.
    ShowTable();
    throw;
  }
  ShowTable();
}

void TForm1::LoadINI() { SetFieldTexts(::torvalin::LoadINI(*mINI)); }

void TForm1::WriteINI() { ::torvalin::WriteINI(*mINI, FieldTexts()); }

Settings TForm1::FieldTexts() const {
  return {
      ToStdString(lbledtURL->text()),
      ToStdString(lbledtMaxLogfilesOnServer->text()),
      ToStdString(lbledtTargetDirectory->text()),
      ToStdString(lbledtCsvFile->text()),
  };
}

void TForm1::SetFieldTexts(const Settings& settings) {
  lbledtURL->setText(ToQString(settings.url));
  lbledtMaxLogfilesOnServer->setText(ToQString(settings.count_logfiles));
  lbledtTargetDirectory->setText(ToQString(settings.log));
  lbledtCsvFile->setText(ToQString(settings.csv_file));
}

void TForm1::ShowTable() {
  // Each line as a paragraph of its own; the caret goes to the end, so
  // the rows a run has just added are in view.
  QStringList lines;
  for (const std::string& line : table_.lines()) lines << ToQString(line);
  redtLog->SetLines(lines);
}

void TForm1::changeEvent(QEvent* event) {
  // A new regional format applies from the next run on.
  if (event->type() == QEvent::LocaleChange) {
    decimal_separator_ = LocaleDecimalSeparator();
  }
  QWidget::changeEvent(event);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_before_ || event->spontaneous()) return;
  shown_before_ = true;
  // The first control in the tab order takes the focus with its whole
  // text selected.
  lbledtURL->setFocus(Qt::OtherFocusReason);
  lbledtURL->selectAll();
}

}  // namespace torvalin
