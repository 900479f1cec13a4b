// The error box on Qt: the application title, the text shown for a
// failure, and the modal message box through which every failure that
// ends an event reaches the user.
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

// The text shown for |failure|: the innermost nested failure's message
// (unless empty), with a "." appended when it ends in a character above
// ".". A failure that is no std::exception carries no text.
QString ErrorBoxText(const std::exception_ptr& failure);

// The modal message box: |text| with the error icon, |title| and one OK
// button, in front of the active window if one is shown.
void ShowErrorBox(const QString& text, const QString& title);

// The running program's error box: the mouse grab released, the text
// shown through the application object (its title, and the reporter a
// test may have set).
class ErrorBox : public form::ErrorBox {
 public:
  void ReleaseMouseCapture() override;
  void ShowError(const std::string& text) override;
};

// Shows |failure| by the error box's steps.
void ReportFailure(const std::exception_ptr& failure);

}  // namespace torvalin::qt

#endif  // TORVALIN_APP_QT_ERROR_BOX_H_
