// The settings file object: a small INI-file layer with the semantics of
// the Windows profile-file functions (read never fails, a write changes
// only the one key's line).
#ifndef TORVALIN_SETTINGS_INI_FILE_H_
#define TORVALIN_SETTINGS_INI_FILE_H_

#include <string>

namespace torvalin {

class TIniFile {
 public:
  // Stores the path; does not touch the file.
  explicit TIniFile(std::string file_name);
  ~TIniFile();  // calls UpdateFile

  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // The key's value, cut to 2,047 characters; |default_value| when the
  // file, the section or the key is missing. Never fails.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_value) const;

  // Sets the key's value, leaving every other line of the file as it was.
  // Throws EIniFileException "Unable to write to <path>" on failure.
  void WriteString(const std::string& section, const std::string& key,
                   const std::string& value);

  // Writes out anything still held; every write reaches the file at once,
  // so there is nothing to do. Never fails.
  void UpdateFile();

  const std::string& FileName() const { return file_name_; }

 private:
  std::string file_name_;
};

}  // namespace torvalin

#endif  // TORVALIN_SETTINGS_INI_FILE_H_
