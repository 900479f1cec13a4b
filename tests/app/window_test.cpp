// Drives the real main window: its controls, focus and keys, a collection
// run against a loopback server, the error box and the settings file.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <atomic>
#include <chrono>
#include <clocale>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/qt/application.h"
#include "app/qt/uMain.h"
#include "loopback/loopback_server.h"
#include "settings/settings.h"

namespace torvalin::qt {

namespace {

struct Report {
  QString text;
  QString title;
  bool window_visible;  // whether the main window was on screen
};

// Answers every GET of a "log_yyyy-mm-dd.txt" with a one-line log holding
// the value 12.5, anything else with 404.
class MeterServer {
 public:
  MeterServer()
      : server_(
            [this](loopback::Connection& connection) { Serve(connection); }) {}

  std::string LogFolderUrl() const { return server_.BaseUrl() + "/log/"; }
  int LogRequests() const { return log_requests_; }

 private:
  void Serve(loopback::Connection& connection) {
    const std::string head =
        connection.ReadRequestHead(std::chrono::seconds(5));
    static const std::regex kLogRequest(
        R"(^GET /log/log_\d{4}-\d\d-\d\d\.txt HTTP/1\.1\r\n)");
    std::string answer;
    if (std::regex_search(head, kLogRequest)) {
      ++log_requests_;
      const std::string body = "12:00:00 Value: 12.5 Error: no error\r\n";
      answer =
          "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\nConnection: close\r\n\r\n" + body;
    } else {
      answer =
          "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
          "Connection: close\r\n\r\n";
    }
    connection.Send(answer);
  }

  std::atomic<int> log_requests_{0};
  loopback::LoopbackServer server_;
};

QStringList FileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(file.readAll());
  return text.split(QStringLiteral("\r\n"));
}

// The main windows among the application's top-level widgets.
std::vector<TForm1*> MainWindows() {
  std::vector<TForm1*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<TForm1*>(widget)) windows.push_back(window);
  }
  return windows;
}

bool MainWindowVisible() {
  for (TForm1* window : MainWindows()) {
    if (window->isVisible()) return true;
  }
  return false;
}

QStringList AreaLines(const TForm1& window) {
  return window.redtLog->toPlainText().split(QLatin1Char('\n'));
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void controls_data();
  void controls();
  void windowAndResizing();
  void startupFocusAndTabOrder();
  void focusByMouseButton_data();
  void focusByMouseButton();
  void fieldsHaveNoLengthLimit();
  void linesThirteenPixelsApart();
  void buttonKeys();
  void clickRunsCollection();
  void caretAtTheEndAfterRun();
  void failingRunShowsErrorBox();
  void failedSaveStillShowsRows();
  void failureLeavingEventIsReported();
  void settingsLoadedAtCreationWrittenAtDestruction();
  void settingsWriteFailureAfterHide();
  void unknownSettingsFileShowsBoxAndDefaults();

 private:
  // A window on a config file in the test's folder (not yet existing).
  std::unique_ptr<TForm1> MakeWindow();
  void ShowActive(TForm1& window);
  // Points the window's run at |server| and the test's folder.
  void PointAt(TForm1& window, const MeterServer& server);
  QString Path(const QString& name) const { return dir_->filePath(name); }

  std::unique_ptr<QTemporaryDir> dir_;
  std::vector<Report> reports_;
};

void WindowTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  reports_.clear();
  Application::Instance()->SetErrorReporter(
      [this](const QString& text, const QString& title) {
        reports_.push_back({text, title, MainWindowVisible()});
      });
}

void WindowTest::cleanup() {
  Application::Instance()->SetErrorReporter(nullptr);
  QVERIFY(MainWindows().empty());
  dir_.reset();
}

std::unique_ptr<TForm1> WindowTest::MakeWindow() {
  return std::make_unique<TForm1>(Path("config.ini").toStdString());
}

void WindowTest::ShowActive(TForm1& window) {
  window.Show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
}

void WindowTest::PointAt(TForm1& window, const MeterServer& server) {
  window.lbledtURL->setText(QString::fromStdString(server.LogFolderUrl()));
  window.lbledtMaxLogfilesOnServer->setText(QStringLiteral("3"));
  window.lbledtTargetDirectory->setText(Path("downloads") + "/");
  window.lbledtCsvFile->setText(Path("Values.csv"));
}

void WindowTest::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("bounds");
  QTest::addColumn<QString>("caption");    // label above an edit, or button
  QTest::addColumn<int>("caption_width");  // as drawn on Windows; 0: none

  QTest::newRow("URL") << "lbledtURL" << QRect(28, 36, 273, 21)
                       << "URL to Logfile-Path on Device:" << 146;
  QTest::newRow("button") << "btnDownloadLogfiles" << QRect(28, 174, 273, 25)
                          << "Download Logfiles and generate CSV" << 0;
  QTest::newRow("count") << "lbledtMaxLogfilesOnServer"
                         << QRect(323, 36, 121, 21)
                         << "Download logfiles from past # days:" << 173;
  QTest::newRow("download folder")
      << "lbledtTargetDirectory" << QRect(28, 84, 273, 21)
      << "Download Logfiles to:" << 103;
  QTest::newRow("CSV file")
      << "lbledtCsvFile" << QRect(28, 131, 273, 21) << "Output CSV-File:" << 80;
  QTest::newRow("text area")
      << "redtLog" << QRect(28, 220, 273, 277) << "" << 0;
}

void WindowTest::controls() {
  QFETCH(QString, name);
  QFETCH(QRect, bounds);
  QFETCH(QString, caption);
  QFETCH(int, caption_width);

  auto window = MakeWindow();
  auto* control = window->findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  QCOMPARE(control->geometry(), bounds);
  QCOMPARE(control->font().pixelSize(), 11);
  QVERIFY(control->focusPolicy() & Qt::TabFocus);

  if (auto* edit = qobject_cast<TLabeledEdit*>(control)) {
    QLabel* label = edit->EditLabel();
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->geometry().topLeft(), bounds.topLeft() - QPoint(0, 16));
    QCOMPARE(label->height(), 13);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    // Tahoma's metrics give about the widths of the original; another font
    // only comes near them.
    const int tolerance = label->font().family() == "Tahoma" ? 4 : 40;
    QVERIFY2(qAbs(label->width() - caption_width) <= tolerance,
             qPrintable(QString::number(label->width())));
  } else if (auto* button = qobject_cast<QPushButton*>(control)) {
    QCOMPARE(button->text(), caption);
    QVERIFY(!button->autoDefault());
    QVERIFY(!button->isDefault());
  } else {
    auto* area = qobject_cast<QTextEdit*>(control);
    QVERIFY(area != nullptr);
    QVERIFY(!area->isReadOnly());
    QVERIFY(area->tabChangesFocus());
    QCOMPARE(area->lineWrapMode(), QTextEdit::WidgetWidth);
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(area->toPlainText().isEmpty());
  }
}

void WindowTest::windowAndResizing() {
  auto window = MakeWindow();
  QVERIFY(MainWindows() == std::vector<TForm1*>{window.get()});
  QCOMPARE(window->windowTitle(), QStringLiteral("Torvalin"));
  QCOMPARE(window->size(), QSize(513, 521));
  QCOMPARE(window->font().pixelSize(), 11);
  QVERIFY(window->layout() == nullptr);
  QVERIFY(!QApplication::windowIcon().availableSizes().isEmpty());

  // The imprint: two lines, the first naming the program and version,
  // the label growing from its top left corner.
  const QStringList imprint = window->lblImpressum->text().split('\n');
  QCOMPARE(imprint.size(), 2);
  QCOMPARE(imprint[0], QStringLiteral("Torvalin 1.0.0.0"));
  QVERIFY(!imprint[1].isEmpty());
  QCOMPARE(window->lblImpressum->pos(), QPoint(376, 468));
  QCOMPARE(window->lblImpressum->size(), window->lblImpressum->sizeHint());
  QCOMPARE(window->lblImpressum->focusPolicy(), Qt::NoFocus);
  QVERIFY(window->rect().contains(window->lblImpressum->geometry()));

  // Every control stays where it was when the window grows or shrinks.
  std::vector<QRect> before;
  const auto children =
      window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) before.push_back(child->geometry());
  ShowActive(*window);
  for (QSize size : {QSize(900, 700), QSize(200, 150)}) {
    window->resize(size);
    QCoreApplication::processEvents();
    for (size_t i = 0; i < before.size(); ++i) {
      QCOMPARE(children[i]->geometry(), before[i]);
    }
  }
}

void WindowTest::startupFocusAndTabOrder() {
  auto window = MakeWindow();
  ShowActive(*window);
  QCOMPARE(QApplication::focusWidget(), window->lbledtURL);
  QVERIFY(!window->lbledtURL->text().isEmpty());
  QCOMPARE(window->lbledtURL->selectedText(), window->lbledtURL->text());

  // Tab runs URL, button, the three other fields, the text area, and back;
  // each field entered by keyboard has its whole text selected.
  const std::vector<QWidget*> order = {window->btnDownloadLogfiles,
                                       window->lbledtMaxLogfilesOnServer,
                                       window->lbledtTargetDirectory,
                                       window->lbledtCsvFile,
                                       window->redtLog,
                                       window->lbledtURL};
  for (QWidget* expected : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), expected);
    if (auto* edit = qobject_cast<QLineEdit*>(expected)) {
      QCOMPARE(edit->selectedText(), edit->text());
    }
  }
  // A field that loses the focus shows no selection.
  QVERIFY(!window->lbledtCsvFile->hasSelectedText());

  // A click places the caret instead of selecting.
  QTest::mouseClick(window->lbledtCsvFile, Qt::LeftButton, {}, QPoint(5, 10));
  QCOMPARE(QApplication::focusWidget(), window->lbledtCsvFile);
  QVERIFY(!window->lbledtCsvFile->hasSelectedText());
}

void WindowTest::focusByMouseButton_data() {
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<bool>("selected");
  QTest::newRow("left") << Qt::LeftButton << false;
  QTest::newRow("right") << Qt::RightButton << true;
  QTest::newRow("middle") << Qt::MiddleButton << true;
}

// Only a click of the left button places the caret; any other way into a
// field selects its whole text.
void WindowTest::focusByMouseButton() {
  QFETCH(Qt::MouseButton, button);
  QFETCH(bool, selected);
  auto window = MakeWindow();
  ShowActive(*window);
  QTest::mouseClick(window->lbledtCsvFile, button, {}, QPoint(5, 10));
  QCOMPARE(QApplication::focusWidget(), window->lbledtCsvFile);
  QCOMPARE(window->lbledtCsvFile->hasSelectedText(), selected);
  if (selected) {
    QCOMPARE(window->lbledtCsvFile->selectedText(),
             window->lbledtCsvFile->text());
  }
  // A second click into the field that has the focus selects nothing.
  QTest::mouseClick(window->lbledtCsvFile, Qt::LeftButton, {}, QPoint(5, 10));
  QVERIFY(!window->lbledtCsvFile->hasSelectedText());
}

void WindowTest::fieldsHaveNoLengthLimit() {
  auto window = MakeWindow();
  ShowActive(*window);
  const QString long_text(70000, QLatin1Char('a'));
  for (TLabeledEdit* field :
       {window->lbledtURL, window->lbledtMaxLogfilesOnServer,
        window->lbledtTargetDirectory, window->lbledtCsvFile}) {
    field->setText(long_text);
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, QStringLiteral("bc"));
    QCOMPARE(field->text().size(), long_text.size() + 2);
    QVERIFY(field->text().endsWith(QStringLiteral("abc")));
  }
  // And the settings file gets them whole.
  window.reset();
  QVERIFY(FileLines(Path("config.ini"))
              .contains("CsvFile=" + long_text + QStringLiteral("bc")));
}

// On Windows the font's lines are 13 pixels apart at 96 dots per inch:
// in the text area, for the lines of the table and those the user adds,
// and in the imprint.
void WindowTest::linesThirteenPixelsApart() {
  MeterServer server;
  auto window = MakeWindow();
  PointAt(*window, server);
  ShowActive(*window);
  QTest::mouseClick(window->btnDownloadLogfiles, Qt::LeftButton);
  QCOMPARE(reports_.size(), size_t{0});

  TRichEdit* area = window->redtLog;
  area->setFocus();
  QTextCursor cursor = area->textCursor();
  cursor.movePosition(QTextCursor::Start);
  area->setTextCursor(cursor);
  QTest::keyClick(area, Qt::Key_End);
  QTest::keyClick(area, Qt::Key_Return);  // a line of the user's own
  std::vector<int> tops;
  for (int line = 0; line < 6; ++line) {
    cursor.movePosition(line == 0 ? QTextCursor::Start : QTextCursor::Down);
    area->setTextCursor(cursor);
    tops.push_back(area->cursorRect().top());
  }
  for (size_t i = 1; i < tops.size(); ++i) {
    QCOMPARE(tops[i] - tops[i - 1], 13);
  }

  // The imprint's two lines: the label is two line heights high, and the
  // second line is drawn 13 pixels below the first.
  TLabel* imprint = window->lblImpressum;
  QCOMPARE(imprint->height(), 26);
  QImage picture(imprint->size(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  imprint->render(&picture);
  std::vector<int> line_tops;  // first row with ink after a blank row
  bool blank_before = true;
  for (int y = 0; y < picture.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < picture.width() && !ink; ++x) {
      ink = qGray(picture.pixel(x, y)) < 128;
    }
    if (ink && blank_before) line_tops.push_back(y);
    blank_before = !ink;
  }
  QCOMPARE(line_tops.size(), size_t{2});
  QCOMPARE(line_tops[1] - line_tops[0], 13);
}

void WindowTest::buttonKeys() {
  MeterServer server;
  auto window = MakeWindow();
  PointAt(*window, server);
  // Every press ends at once in the error box: a count that is no number.
  window->lbledtMaxLogfilesOnServer->setText(QStringLiteral("abc"));
  ShowActive(*window);

  // Neither Return nor Esc elsewhere presses the button.
  window->lbledtURL->setFocus();
  QTest::keyClick(window->lbledtURL, Qt::Key_Return);
  QTest::keyClick(window->lbledtURL, Qt::Key_Escape);
  window->redtLog->setFocus();
  QTest::keyClick(window->redtLog, Qt::Key_Escape);
  QCOMPARE(reports_.size(), size_t{0});

  // Return, Space, Enter and a click while it has the focus do.
  window->btnDownloadLogfiles->setFocus();
  QTest::keyClick(window->btnDownloadLogfiles, Qt::Key_Return);
  QCOMPARE(reports_.size(), size_t{1});
  QTest::keyClick(window->btnDownloadLogfiles, Qt::Key_Space);
  QCOMPARE(reports_.size(), size_t{2});
  QTest::keyClick(window->btnDownloadLogfiles, Qt::Key_Escape);
  QCOMPARE(reports_.size(), size_t{2});
  QTest::mouseClick(window->btnDownloadLogfiles, Qt::LeftButton);
  QCOMPARE(reports_.size(), size_t{3});
  QCOMPARE(server.LogRequests(), 0);
}

void WindowTest::clickRunsCollection() {
  MeterServer server;
  auto window = MakeWindow();
  PointAt(*window, server);
  ShowActive(*window);

  QTest::mouseClick(window->btnDownloadLogfiles, Qt::LeftButton);
  QCOMPARE(reports_.size(), size_t{0});
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QCOMPARE(server.LogRequests(), 3);

  // The text area shows the table, line for line as the CSV file holds it.
  const QStringList shown = AreaLines(*window);
  QCOMPARE(shown, FileLines(Path("Values.csv")));
  QCOMPARE(shown.size(), 5);  // header, three rows, the last line's end
  QCOMPARE(shown[0], QStringLiteral("Date;Value"));
  const QRegularExpression row(QStringLiteral(R"(^\d{4}-\d\d-\d\d;12\.50$)"));
  for (int i = 1; i <= 3; ++i) {
    QVERIFY2(row.match(shown[i]).hasMatch(), qPrintable(shown[i]));
    const QString date = shown[i].left(10);
    QVERIFY(QFile::exists(Path("downloads/log_" + date + ".txt")));
  }
  QVERIFY(shown[1] < shown[2] && shown[2] < shown[3]);  // oldest first
  QCOMPARE(window->Table().lines().size(), size_t{4});

  // A second run finds every day in the table and fetches none.
  QTest::mouseClick(window->btnDownloadLogfiles, Qt::LeftButton);
  QCOMPARE(server.LogRequests(), 3);
  QCOMPARE(AreaLines(*window), shown);
}

// With more rows than the area shows, the view follows the caret to the
// end, where the run has just added its rows.
void WindowTest::caretAtTheEndAfterRun() {
  MeterServer server;
  auto window = MakeWindow();
  PointAt(*window, server);
  {
    QFile csv(Path("Values.csv"));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("Date;Value\r\n");
    for (int day = 1; day <= 28; ++day) {
      csv.write(QStringLiteral("2001-02-%1;1.00\r\n")
                    .arg(day, 2, 10, QLatin1Char('0'))
                    .toUtf8());
    }
  }
  ShowActive(*window);
  QTest::mouseClick(window->btnDownloadLogfiles, Qt::LeftButton);
  QCOMPARE(reports_.size(), size_t{0});
  QCOMPARE(AreaLines(*window).size(), 33);

  TRichEdit* area = window->redtLog;
  QVERIFY(area->textCursor().atEnd());
  QVERIFY(area->verticalScrollBar()->value() > 0);
  // The last row stands inside the area.
  QTextCursor last_row = area->textCursor();
  last_row.movePosition(QTextCursor::Up);
  const QRect row = area->cursorRect(last_row);
  QVERIFY(area->viewport()->rect().contains(row));
  QVERIFY(last_row.block().text().endsWith(QStringLiteral(";12.50")));
}

void WindowTest::failingRunShowsErrorBox() {
  MeterServer server;
  auto window = MakeWindow();
  PointAt(*window, server);
  window->lbledtMaxLogfilesOnServer->setText(QStringLiteral("abc"));
  ShowActive(*window);

  QTest::mouseClick(window->btnDownloadLogfiles, Qt::LeftButton);
  QCOMPARE(reports_.size(), size_t{1});
  QCOMPARE(reports_[0].text,
           QStringLiteral("'abc' is not a valid integer value."));
  QCOMPARE(reports_[0].title, QStringLiteral("Appwindow"));
  QVERIFY(reports_[0].window_visible);
  QVERIFY(QApplication::overrideCursor() == nullptr);
  // The table as far as the run got: the header of a CSV file not yet made.
  QCOMPARE(AreaLines(*window), QStringList({"Date;Value", ""}));

  // The window goes on: the next run works.
  window->lbledtMaxLogfilesOnServer->setText(QStringLiteral("1"));
  QTest::mouseClick(window->btnDownloadLogfiles, Qt::LeftButton);
  QCOMPARE(reports_.size(), size_t{1});
  QCOMPARE(AreaLines(*window).size(), 3);
  QCOMPARE(server.LogRequests(), 1);
}

void WindowTest::failedSaveStillShowsRows() {
  MeterServer server;
  auto window = MakeWindow();
  PointAt(*window, server);
  // A folder where the CSV file should be: it loads as no file, and saving
  // the table at the end of the run fails.
  QVERIFY(QDir(dir_->path()).mkdir("Values.csv"));
  ShowActive(*window);

  QTest::mouseClick(window->btnDownloadLogfiles, Qt::LeftButton);
  QCOMPARE(reports_.size(), size_t{1});
  QVERIFY(!reports_[0].text.isEmpty());
  const QStringList shown = AreaLines(*window);
  QCOMPARE(shown.size(), 5);
  QCOMPARE(shown[0], QStringLiteral("Date;Value"));
  QVERIFY(shown[3].endsWith(QStringLiteral(";12.50")));
}

// Throws from the handling of any event it is installed on.
class ThrowingFilter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("Broken");
    return false;
  }
};

void WindowTest::failureLeavingEventIsReported() {
  auto window = MakeWindow();
  ThrowingFilter filter;
  window->installEventFilter(&filter);
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(window.get(), &event);
  window->removeEventFilter(&filter);
  QCOMPARE(reports_.size(), size_t{1});
  QCOMPARE(reports_[0].text, QStringLiteral("Broken."));
  QCOMPARE(reports_[0].title, QStringLiteral("Appwindow"));
}

void WindowTest::settingsLoadedAtCreationWrittenAtDestruction() {
  {
    QFile file(Path("config.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "[Other]\r\nKeep=this\r\n"
        "[MAIN]\r\nCountLogfiles=7\r\nLog=\r\n");
  }
  auto window = MakeWindow();
  // Read at creation: present keys as they stand (empty too), missing
  // keys with their defaults.
  const RunSettings defaults = DefaultSettings();
  QCOMPARE(window->lbledtMaxLogfilesOnServer->text(), QStringLiteral("7"));
  QCOMPARE(window->lbledtTargetDirectory->text(), QString());
  QCOMPARE(window->lbledtURL->text().toStdString(), defaults.url);
  QCOMPARE(window->lbledtCsvFile->text().toStdString(), defaults.csv_file);

  // Nothing is stored before the window is destroyed.
  ShowActive(*window);
  window->lbledtURL->setText(QStringLiteral("http://127.0.0.1:1/x/"));
  window->lbledtMaxLogfilesOnServer->setText(QStringLiteral("abc"));
  window->lbledtTargetDirectory->setText(QStringLiteral("/tmp/gas/"));
  window->lbledtCsvFile->setText(QStringLiteral("/tmp/gas/ü.csv"));
  window->close();
  QVERIFY(FileLines(Path("config.ini")).contains("CountLogfiles=7"));

  window.reset();
  QCOMPARE(reports_.size(), size_t{0});
  TIniFile ini(Path("config.ini").toStdString());
  QCOMPARE(ini.ReadString("MAIN", "URL", "-"), "http://127.0.0.1:1/x/");
  QCOMPARE(ini.ReadString("MAIN", "CountLogfiles", "-"), "abc");
  QCOMPARE(ini.ReadString("MAIN", "Log", "-"), "/tmp/gas/");
  QCOMPARE(ini.ReadString("MAIN", "CsvFile", "-"), "/tmp/gas/ü.csv");
  QCOMPARE(ini.ReadString("Other", "Keep", "-"), "this");

  // And the next window starts with them.
  window = MakeWindow();
  QCOMPARE(window->lbledtCsvFile->text(), QStringLiteral("/tmp/gas/ü.csv"));
}

void WindowTest::settingsWriteFailureAfterHide() {
  // A settings file in a folder that does not exist cannot be written.
  const QString config = Path("missing/config.ini");
  auto window = std::make_unique<TForm1>(config.toStdString());
  ShowActive(*window);
  window->close();
  window.reset();
  QCOMPARE(reports_.size(), size_t{1});
  QCOMPARE(reports_[0].text, "Unable to write to " + config + ".");
  QCOMPARE(reports_[0].title, QStringLiteral("Appwindow"));
  QVERIFY(!reports_[0].window_visible);
}

// Where the settings file lies cannot be found: the box says why, and the
// window opens all the same with its designed texts.
void WindowTest::unknownSettingsFileShowsBoxAndDefaults() {
  static constexpr char kReason[] =
      "Cannot determine the path of the executable file";
  auto window = std::make_unique<TForm1>(
      []() -> std::string { throw std::runtime_error(kReason); });
  QCOMPARE(reports_.size(), size_t{1});
  QCOMPARE(reports_[0].text, QString::fromLatin1(kReason) + ".");
  QCOMPARE(reports_[0].title, QStringLiteral("Appwindow"));
  QVERIFY(!reports_[0].window_visible);  // the box comes before the window

  const RunSettings defaults = DefaultSettings();
  QCOMPARE(window->lbledtURL->text().toStdString(), defaults.url);
  QCOMPARE(window->lbledtMaxLogfilesOnServer->text().toStdString(),
           defaults.day_count);
  QCOMPARE(window->lbledtTargetDirectory->text().toStdString(),
           defaults.download_folder);
  QCOMPARE(window->lbledtCsvFile->text().toStdString(), defaults.csv_file);
  QVERIFY(window->lblImpressum->text().startsWith("Torvalin "));
  ShowActive(*window);
  QCOMPARE(QApplication::focusWidget(), window->lbledtURL);

  // Still nowhere to write the settings to when the window closes.
  window.reset();
  QCOMPARE(reports_.size(), size_t{2});
  QCOMPARE(reports_[1].text, QString::fromLatin1(kReason) + ".");
  QVERIFY(!reports_[1].window_visible);
}

}  // namespace torvalin::qt

int main(int argc, char* argv[]) {
  std::setlocale(LC_ALL, "");
  // Qt sees the program's name alone, as in the program itself; the
  // arguments are Qt Test's.
  int qt_argc = 1;
  torvalin::qt::Application application(qt_argc, argv);
  torvalin::qt::WindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
