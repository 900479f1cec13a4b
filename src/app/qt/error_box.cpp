/*
 * Brings a failure to the user in a modal Qt message box. ReportFailure hands a temporary
 * QtErrorBox to the shared form code, whose text comes back through ShowError. That goes through
 * the Application object if one exists and otherwise opens the box directly.
 */
#include "app/qt/error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "app/form/error_text.h"
#include "app/qt/application.h"

namespace torvalin::qt {

QString ApplicationTitle(const QString& executable_path) {
  QString name = QString::fromStdString(
      form::ApplicationName(executable_path.toStdString()));
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
}

void ShowErrorBox(const QString& text, const QString& title) {
  QWidget* owner = QApplication::activeWindow();
  // A hidden window cannot serve as owner, so the box then opens without a parent.
  if (owner != nullptr && !owner->isVisible()) owner = nullptr;
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);  // a message is never markup
  box.exec();
}

void QtErrorBox::ReleaseMouseCapture() {
  // mouseGrabber is null while no widget holds the grab, and nothing is released then.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

void QtErrorBox::ShowError(const std::string& text) {
  const QString message = QString::fromStdString(text);
  if (Application* application = Application::Instance()) {
    application->ShowError(message);
  } else {
    ShowErrorBox(message, QCoreApplication::applicationName());
  }
}

void ReportFailure(const std::exception_ptr& failure) {
  QtErrorBox box;
  form::ReportFailure(box, failure);
}

}  // namespace torvalin::qt
