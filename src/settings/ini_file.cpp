#include "settings/ini_file.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <utility>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "settings/ini_document.h"

namespace torvalin {

namespace {

// Texts are UTF-8; on Windows a path must be told so, or it would be taken
// in the ANSI code page.
std::filesystem::path ToPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The whole file, or nullopt when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream in(ToPath(path), std::ios::in | std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char buffer[16384];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return bytes;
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
  try {
    std::optional<std::string> content = ReadFileBytes(file_name_);
    if (!content) return std::nullopt;
    std::optional<std::string> value = FindIniValue(*content, section, key);
    if (!value) return std::nullopt;
    return CutToUtf16Units(std::move(*value), kMaxValueUnits);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    // A file that cannot be read counts as missing.
    return std::nullopt;
  }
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
  std::optional<std::string> content = ReadFileBytes(file_name_);
  if (!content) {
    // A file that is there but cannot be read would lose its other lines.
    if (FileExists(file_name_)) throw EIniFileException(message);
    content.emplace();
  }
  std::string updated = WithIniValue(*content, section, key, value);
  try {
    writer_(file_name_, updated);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    throw EIniFileException(message);
  }
}

}  // namespace torvalin
