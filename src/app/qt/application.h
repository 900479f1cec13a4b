// The application object: the program's title and icon, and the error box
// through which every failure that ends an event reaches the user.
#ifndef TORVALIN_APP_QT_APPLICATION_H_
#define TORVALIN_APP_QT_APPLICATION_H_

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

namespace torvalin {

class Application : public QApplication {
  Q_OBJECT

 public:
  // Shows one failure to the user; the default is the modal error box.
  using ErrorReporter =
      std::function<void(const QString& text, const QString& title)>;

  // Derives the title from the executable's file name and loads the
  // program icon.
  Application(int& argc, char** argv);

  // Catches whatever leaves the handling of an event and reports it, so
  // the program goes on with the next event.
  bool notify(QObject* receiver, QEvent* event) override;

  // Reports |failure| by the error box's steps.
  void ReportFailure(const std::exception_ptr& failure);

  // Replaces the error box, e.g. by one that tests can read. An empty
  // reporter brings the modal box back.
  void SetErrorReporter(ErrorReporter reporter);

  const QString& Title() const { return title_; }

  // The running application object, or null when it is not one of ours.
  static Application* Instance();

 private:
  QString title_;
  ErrorReporter reporter_;
};

// The modal error box: |text| with the error icon, |title| and one OK
// button, in front of the active window if one is shown.
void ShowErrorBox(const QString& text, const QString& title);

// Runs one event handler; a failure leaving it is reported and goes no
// further, as the application object does around every event.
void RunHandler(const std::function<void()>& handler);

}  // namespace torvalin

#endif  // TORVALIN_APP_QT_APPLICATION_H_
