/*
 * Puts a failure on the screen; the box opens even for empty text.
 */
#include "app/form/error_box.h"

#include "app/form/error_text.h"

namespace torvalin::form {

void ReportFailure(ErrorBoxToolkit& box, const std::exception_ptr& failure) {
  box.ReleaseMouseCapture();
  box.ShowError(ErrorBoxText(failure));
}

}  // namespace torvalin::form
