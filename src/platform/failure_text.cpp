#include "platform/failure_text.h"

namespace torvalin {

namespace {

// The message of the innermost nested failure of |failure|, unless that
// message is empty; then the outer one's.
std::string InnermostMessage(const std::exception& failure) {
  std::string message = failure.what();
  try {
    std::rethrow_if_nested(failure);
  } catch (const std::exception& inner) {
    std::string inner_message = InnermostMessage(inner);
    if (!inner_message.empty()) message = std::move(inner_message);
  } catch (...) {
    // A nested failure that is no std::exception carries no message.
  }
  return message;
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
  return WithFullStop(InnermostMessage(failure));
}

}  // namespace torvalin
