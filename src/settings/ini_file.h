// The settings file object: a small INI-file layer with the semantics of
// the Windows profile-file functions (read never fails, a write changes
// only the one key's line).
#ifndef TORVALIN_SETTINGS_INI_FILE_H_
#define TORVALIN_SETTINGS_INI_FILE_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace torvalin {

// Puts |bytes| in place of the file at |path| as a whole; throws on
// failure. The default is WriteFileReplacing.
using IniFileWriter =
    std::function<void(const std::string& path, std::string_view bytes)>;

class TIniFile {
 public:
  // The longest value a read gives, in UTF-16 code units.
  static constexpr std::size_t kMaxValueUnits = 2047;

  // Stores the path; does not touch the file.
  explicit TIniFile(std::string file_name);
  // The same, with the new content of every write going through |writer|
  // (tests make the n-th write fail with it).
  TIniFile(std::string file_name, IniFileWriter writer);

  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // The key's value, cut to 2,047 characters; |default_value| when the
  // file, the section or the key is missing. Never fails.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_value) const;

  // The key's value as ReadString gives it, or nullopt when the file, the
  // section or the key is missing (so callers can tell a stored value from
  // a default). Never fails.
  std::optional<std::string> FindString(const std::string& section,
                                        const std::string& key) const;

  // Sets the key's value, leaving every other line of the file as it was.
  // Throws EIniFileException "Unable to write to <path>" on failure.
  void WriteString(const std::string& section, const std::string& key,
                   const std::string& value);

  const std::string& FileName() const { return file_name_; }

 private:
  std::string file_name_;
  IniFileWriter writer_;
};

}  // namespace torvalin

#endif  // TORVALIN_SETTINGS_INI_FILE_H_
