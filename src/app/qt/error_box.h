// The error box's text and title: what the user is shown for a failure
// that ends an event of the window, and under which title.
#ifndef TORVALIN_APP_QT_ERROR_BOX_H_
#define TORVALIN_APP_QT_ERROR_BOX_H_

#include <QString>
#include <exception>

namespace torvalin {

// The application title derived from the executable's path: the file name
// without its folder, cut before its first ".", every character after the
// first in lower case ("ABCD.EXE" gives "Abcd").
QString ApplicationTitle(const QString& executable_path);

// The text shown for |failure|: the innermost nested failure's message
// (unless empty), with a "." appended when it ends in a character above
// ".". A failure that is no std::exception carries no text.
QString ErrorBoxText(const std::exception_ptr& failure);

}  // namespace torvalin

#endif  // TORVALIN_APP_QT_ERROR_BOX_H_
