#include "app/form/error_text.h"

#include "platform/failure_text.h"

namespace torvalin::form {

std::string ApplicationName(std::string_view executable_path) {
#ifdef _WIN32
  constexpr std::string_view kFolderEnds = "/\\:";
#else
  constexpr std::string_view kFolderEnds = "/";
#endif
  const size_t folder_end = executable_path.find_last_of(kFolderEnds);
  std::string_view name = folder_end == std::string_view::npos
                              ? executable_path
                              : executable_path.substr(folder_end + 1);
  return std::string(name.substr(0, name.find('.')));
}

std::string ErrorBoxText(const std::exception_ptr& failure) {
  if (!failure) return {};
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return FailureText(e);
  } catch (...) {
    // Not one of ours and without a message.
  }
  return {};
}

}  // namespace torvalin::form
