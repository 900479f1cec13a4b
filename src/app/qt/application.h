// The application object: the program's title and icon, and the catch
// that sends every failure ending an event to the error box.
#ifndef TORVALIN_APP_QT_APPLICATION_H_
#define TORVALIN_APP_QT_APPLICATION_H_

#include <QApplication>
#include <QString>
#include <functional>

namespace torvalin::qt {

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

  // Shows |text| under the title: in the modal error box, or through the
  // reporter set.
  void ShowError(const QString& text);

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

}  // namespace torvalin::qt

#endif  // TORVALIN_APP_QT_APPLICATION_H_
