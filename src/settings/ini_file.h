// The settings file object: a small INI-file layer with the semantics of
// the Windows profile-file functions (a file that cannot be read reads as
// missing, a write changes only the one key's line).
#ifndef TORVALIN_SETTINGS_INI_FILE_H_
#define TORVALIN_SETTINGS_INI_FILE_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "settings/ini_document.h"

namespace torvalin {

// Puts |bytes| in place of the file at |path| as a whole; throws on
// failure. The default is WriteFileReplacing.
using IniFileWriter =
    std::function<void(const std::string& path, std::string_view bytes)>;

class TIniFile {
 public:
  // The longest value a read gives, in UTF-16 code units.
  static constexpr std::size_t kMaxValueUnits = 2047;
  // The largest file read: a settings file of a few lines never comes
  // near it, and what is larger (a link to a huge file) would only take
  // the memory.
  static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

  // Stores the path; does not touch the file.
  explicit TIniFile(std::string file_name);
  // The same, with the new content of every write going through |writer|
  // (tests make the n-th write fail with it).
  TIniFile(std::string file_name, IniFileWriter writer);

  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // The key's value, cut to 2,047 characters; |default_value| when the
  // file, the section or the key is missing, and when the file cannot be
  // read (ReadProblem) or is no regular file. Throws EIniFileException
  // "Unable to read <path>: the file is larger than 16 MB" for a file
  // beyond kMaxFileBytes, the one failure of a read.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_value) const;

  // The key's value as ReadString gives it, or nullopt when the file, the
  // section or the key is missing (so callers can tell a stored value from
  // a default). Fails as ReadString does.
  std::optional<std::string> FindString(const std::string& section,
                                        const std::string& key) const;

  // Every header and key line of the file (ListIniNames); none when the
  // file is missing or cannot be read. Fails as ReadString does.
  std::vector<IniName> Names() const;

  // Why the file, which is there, cannot be read (access denied, no
  // regular file, a read error, too large); no error when it reads or is
  // missing. The reads give the defaults then: this tells the user why.
  std::error_code ReadProblem() const;

  // Sets the key's value, leaving every other line of the file as it was.
  // Throws EIniFileException "Unable to write to <path>" on failure, and
  // so for a file that is there but cannot be read, whose other lines a
  // write would lose.
  void WriteString(const std::string& section, const std::string& key,
                   const std::string& value);

  const std::string& FileName() const { return file_name_; }

 private:
  std::string file_name_;
  IniFileWriter writer_;
};

}  // namespace torvalin

#endif  // TORVALIN_SETTINGS_INI_FILE_H_
