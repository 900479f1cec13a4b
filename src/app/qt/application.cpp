#include "app/qt/application.h"

#include <QIcon>
#include <QMessageBox>
#include <QWidget>
#include <utility>

#include "app/qt/error_box.h"
#include "app/qt/window_font.h"
#include "platform/executable_path.h"

namespace torvalin {

namespace {

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/icons/torvalin-%1.png").arg(size),
                 QSize(size, size));
  }
  return icon;
}

// The executable's path as the system tells it, or as Qt worked it out
// from the command line where the system does not.
QString ExecutableFile() {
  try {
    return QString::fromStdString(ExecutablePath());
  } catch (const std::exception&) {
    return QCoreApplication::applicationFilePath();
  }
}

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), title_(ApplicationTitle(ExecutableFile())) {
  RegisterWindowFont();
  setWindowIcon(ProgramIcon());
}

Application* Application::Instance() {
  return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportFailure(std::current_exception());
    return true;
  }
}

void Application::SetErrorReporter(ErrorReporter reporter) {
  reporter_ = std::move(reporter);
}

void Application::ReportFailure(const std::exception_ptr& failure) {
  // A control that holds the mouse would keep it while the box is open.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  const QString text = ErrorBoxText(failure);
  if (reporter_) {
    reporter_(text, title_);
  } else {
    ShowErrorBox(text, title_);
  }
}

void ShowErrorBox(const QString& text, const QString& title) {
  QWidget* owner = QApplication::activeWindow();
  if (owner != nullptr && !owner->isVisible()) owner = nullptr;
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);  // a message is never markup
  box.exec();
}

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    if (Application* app = Application::Instance()) {
      app->ReportFailure(std::current_exception());
    } else {
      ShowErrorBox(ErrorBoxText(std::current_exception()),
                   QCoreApplication::applicationName());
    }
  }
}

}  // namespace torvalin
