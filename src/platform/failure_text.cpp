#include "platform/failure_text.h"

#include "platform/errors.h"

namespace torvalin {

namespace {

// What the user is told of a failure: its message and the file it is
// about, if it says.
struct Told {
  std::string message;
  std::string file;
};

// The message of the innermost nested failure of |failure|, unless that
// message is empty; then the outer one's. The file goes with the message.
Told InnermostMessage(const std::exception& failure) {
  const auto* exception = dynamic_cast<const Exception*>(&failure);
  Told told{failure.what(), exception != nullptr ? exception->file() : ""};
  try {
    std::rethrow_if_nested(failure);
  } catch (const std::exception& inner) {
    Told inner_told = InnermostMessage(inner);
    if (!inner_told.message.empty()) told = std::move(inner_told);
  } catch (...) {
    // A nested failure that is no std::exception carries no message.
  }
  return told;
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts_character =
        (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_character && ++characters > kShownTextCharacters) {
      return std::string(text.substr(0, i)) + "\xE2\x80\xA6";
    }
  }
  return std::string(text);
}

std::string WithFullStop(std::string message) {
  // Compared as a byte: the last byte of a multi-byte UTF-8 character lies
  // above '.' just as the character's code does.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    message += '.';
  }
  return message;
}

std::string FailureText(const std::exception& failure) {
  return WithFullStop(InnermostMessage(failure).message);
}

std::string FailureTextNamingFile(const std::exception& failure) {
  Told told = InnermostMessage(failure);
  if (!told.file.empty()) told.message = told.file + ": " + told.message;
  return WithFullStop(std::move(told.message));
}

}  // namespace torvalin
