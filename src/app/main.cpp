// Start-up and shut-down of the window program.
#include <QObject>
#include <QSessionManager>
#include <clocale>

#include "app/application.h"
#include "app/uMain.h"

int main(int argc, char* argv[]) {
  // Numbers are read and written with the user's regional settings.
  std::setlocale(LC_ALL, "");

  torvalin::Application application(argc, argv);
  int exit_code = 0;
  {
    torvalin::TForm1 form;
    // Ending the desktop session stores the settings as a close does and
    // ends the program at once.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) {
                       form.Shutdown();
                       QCoreApplication::quit();
                     });
    // Closing the window ends the event loop; the window is then hidden
    // and its settings written.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &form,
                     [&form] { form.Shutdown(); });
    form.show();
    exit_code = application.exec();
  }
  return exit_code;
}
