// The error box on Qt: the application title and the modal message box through
// which every failure that ends an event reaches the user.
#ifndef TORVALIN_APP_QT_ERROR_BOX_H_
#define TORVALIN_APP_QT_ERROR_BOX_H_

#include <QString>
#include <exception>
#include <string>

#include "app/form/error_box.h"

namespace torvalin::qt {

// The application title derived from the executable's path: the file name
// without its folder, cut before its first ".", every character after the
// first in lower case ("ABCD.EXE" gives "Abcd").
QString ApplicationTitle(const QString& executable_path);

// The modal message box: |text| with the error icon, |title| and one OK
// button, in front of the active window if one is shown.
void ShowErrorBox(const QString& text, const QString& title);

// The running program's error box: the mouse grab released, the text
// shown through the application object (its title, and the reporter a
// test may have set).
class QtErrorBox : public form::ErrorBoxToolkit {
 public:
  void ReleaseMouseCapture() override;
  void ShowError(const std::string& text) override;
};

// Shows |failure| by the error box's steps.
void ReportFailure(const std::exception_ptr& failure);

}  // namespace torvalin::qt

#endif  // TORVALIN_APP_QT_ERROR_BOX_H_
