/*
 * Loads and rewrites one settings file on disk, leaving the lookup and editing of its text to the
 * ini_document functions. Nothing is cached: a read loads the whole file again, and so does a
 * write before it changes its key, so changes made to the file between two calls are seen. The
 * object holds just the path and the writer that takes the new content. A failed load comes back
 * as an empty optional with an error code, from which the calling method decides whether to throw,
 * report or carry on.
 */
#include "settings/ini_file.h"

#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "settings/ini_document.h"

namespace torvalin {

namespace {

// The whole file, or nullopt when it is missing or cannot be read, which
// |error| then tells (std::errc::file_too_large beyond |max_bytes|).
std::optional<std::string> ReadFileBytes(const std::string& path,
                                         std::size_t max_bytes,
                                         std::error_code& error) {
  FileDescriptor file = OpenForReading(path, error);
  if (!file.valid()) return std::nullopt;
  return ReadToEnd(file.get(), max_bytes, error);
}

// An invalid path counts as missing too, so WriteString does not stop at the load for it but goes
// on to the writer with new content.
bool IsMissing(std::error_code error) {
  const FileErrorCause cause = FileErrorCauseOf(error);
  return cause == FileErrorCause::kFileNotFound ||
         cause == FileErrorCause::kInvalidPath;
}

}  // namespace

TIniFile::TIniFile(std::string file_name)
    : TIniFile(std::move(file_name),
               [](const std::string& path, std::string_view bytes) {
                 WriteFileReplacing(path, bytes);
               }) {}

TIniFile::TIniFile(std::string file_name, IniFileWriter writer)
    : file_name_(std::move(file_name)), writer_(std::move(writer)) {}

std::optional<std::string> TIniFile::FindString(const std::string& section,
                                                const std::string& key) const {
  std::error_code error;
  std::optional<std::string> content =
      ReadFileBytes(file_name_, kMaxFileBytes, error);
  // Tested before |content|, because a file beyond the limit also gives nullopt and would
  // otherwise pass for a missing one.
  if (error == std::errc::file_too_large) {
    throw EIniFileException("Unable to read " + file_name_ +
                            ": the file is larger than 16 MB");
  }
  // A file that cannot be read counts as missing.
  if (!content) return std::nullopt;
  std::optional<std::string> value = FindIniValue(*content, section, key);
  if (!value) return std::nullopt;
  return CutToUtf16Units(std::move(*value), kMaxValueUnits);
}

std::vector<IniName> TIniFile::Names() const {
  std::error_code error;
  std::optional<std::string> content =
      ReadFileBytes(file_name_, kMaxFileBytes, error);
  if (error == std::errc::file_too_large) {
    throw EIniFileException("Unable to read " + file_name_ +
                            ": the file is larger than 16 MB");
  }
  if (!content) return {};
  return ListIniNames(*content);
}

std::error_code TIniFile::ReadProblem() const {
  std::error_code error;
  // The left side runs first and fills |error|; IsMissing looks at it only when no content came
  // back.
  if (ReadFileBytes(file_name_, kMaxFileBytes, error) || IsMissing(error)) {
    return std::error_code();
  }
  return error;
}

std::string TIniFile::ReadString(const std::string& section,
                                 const std::string& key,
                                 const std::string& default_value) const {
  std::optional<std::string> value = FindString(section, key);
  return value ? std::move(*value) : default_value;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  const std::string message = "Unable to write to " + file_name_;
  std::error_code error;
  std::optional<std::string> content =
      ReadFileBytes(file_name_, kMaxFileBytes, error);
  if (!content) {
    // A file that is there but cannot be read would lose its other lines.
    if (!IsMissing(error)) throw EIniFileException(message);
    // A missing file starts as empty text, so the first write gives it just the section header and
    // the key line.
    content.emplace();
  }
  std::string updated = WithIniValue(*content, section, key, value);
  try {
    writer_(file_name_, updated);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so this handler has to come first: running out
    // of memory keeps its own type instead of being reported as a failed write.
    throw;
  } catch (const std::exception&) {
    throw EIniFileException(message);
  }
}

}  // namespace torvalin
