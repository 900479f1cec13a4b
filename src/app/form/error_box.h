// The error box's steps, the same for every front end: the mouse capture
// released, then one modal box with the failure's text; each toolkit
// supplies the two steps.
#ifndef TORVALIN_APP_FORM_ERROR_BOX_H_
#define TORVALIN_APP_FORM_ERROR_BOX_H_

#include <exception>
#include <string>

namespace torvalin::form {

// What the error box needs of a window toolkit.
class ErrorBoxToolkit {
 public:
  virtual ~ErrorBoxToolkit() = default;

  // Takes the mouse from a control that holds it, which would keep it
  // while the box is open.
  virtual void ReleaseMouseCapture() = 0;
  // A modal message box: |text| under the program's title, with the error
  // icon and one OK button, owned by the program's active window while
  // that is shown (otherwise by none).
  virtual void ShowError(const std::string& text) = 0;
};

// Shows |failure| in |box|: the capture released first, then the text
// ErrorBoxText gives.
void ReportFailure(ErrorBoxToolkit& box, const std::exception_ptr& failure);

// Runs |handler|; a failure leaving it is reported in |box| and goes no
// further.
template <typename Handler>
void RunHandler(ErrorBoxToolkit& box, Handler&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ReportFailure(box, std::current_exception());
  }
}

}  // namespace torvalin::form

#endif  // TORVALIN_APP_FORM_ERROR_BOX_H_
