/*
 * Wraps event delivery so that an exception ends one event and not the program. The title is
 * worked out once at construction and then heads each error, whether a set reporter or the modal
 * box shows it.
 */
#include "app/qt/application.h"

#include <QIcon>
#include <utility>

#include "app/qt/error_box.h"
#include "app/qt/window_font.h"
#include "platform/executable_path.h"

namespace torvalin::qt {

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

// The QApplication base is built before title_, so applicationFilePath, the fallback for the
// title, already has its application object.
Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), title_(ApplicationTitle(ExecutableFile())) {
  RegisterWindowFont();
  setWindowIcon(ProgramIcon());
}

Application* Application::Instance() {
  // The cast gives null for a plain QApplication as well as for none at all.
  return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    qt::ReportFailure(std::current_exception());
    // The event counts as handled, although its receiver did not finish.
    return true;
  }
}

void Application::SetErrorReporter(ErrorReporter reporter) {
  reporter_ = std::move(reporter);
}

void Application::ShowError(const QString& text) {
  if (reporter_) {
    reporter_(text, title_);
  } else {
    ShowErrorBox(text, title_);
  }
}

}  // namespace torvalin::qt
