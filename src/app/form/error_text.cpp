/*
 * Derives the program's name and the error text as plain strings.
 */
#include "app/form/error_text.h"

#include "platform/failure_text.h"
#include "platform/file_system.h"

namespace torvalin::form {

std::string ApplicationName(std::string_view executable_path) {
  const std::string name = ExtractFileName(executable_path);
  // Without a dot find gives npos, and substr then keeps the whole name.
  return name.substr(0, name.find('.'));
}

std::string ErrorBoxText(const std::exception_ptr& failure) {
  if (!failure) return {};
  try {
    // Rethrowing gives access to the exception behind the pointer.
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return FailureText(e);
  } catch (...) {
    // Not one of ours and without a message.
  }
  return {};
}

}  // namespace torvalin::form
