// Start-up and shut-down of the window program.
#include <QObject>
#include <clocale>
#include <exception>

#include "app/qt/application.h"
#include "app/qt/error_box.h"
#include "app/qt/uMain.h"

int main(int argc, char* argv[]) {
  // Numbers are read and written with the user's regional settings.
  std::setlocale(LC_ALL, "");

  // The program takes no command-line arguments, Qt's own options
  // (-qwindowtitle, -qwindowgeometry, ...) among them: Qt sees the
  // program's name alone.
  int qt_argc = argc > 0 ? 1 : 0;
  char* qt_argv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  torvalin::qt::Application application(qt_argc, qt_argv);
  try {
    // Where the settings file lies is found inside FormCreate: when that
    // fails, the error box says so and the window opens with its defaults.
    torvalin::qt::TForm1 form;
    // The event loop ends when the window is closed and when the desktop
    // session ends (not at a mere checkpoint of the session, which asks
    // the program to save its state and go on); the window is then hidden
    // and its settings written.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &form,
                     [&form] { form.Shutdown(); });
    form.Show();
    return application.exec();
  } catch (...) {
    // No window to work in: the user learns why, and the program ends.
    torvalin::qt::ReportFailure(std::current_exception());
    return 1;
  }
}
