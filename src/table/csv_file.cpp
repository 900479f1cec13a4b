#include "table/csv_file.h"

#include <string_view>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "table/text_file_reader.h"

namespace torvalin {

namespace {

// Only Windows gives a ":" a meaning in a path: the drive's.
#ifdef _WIN32
bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
#endif

bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

bool IsInvalidPathCharacter(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '<' ||
         c == '>' || c == '|';
}

}  // namespace

void CheckCsvPath(const std::string& path) {
  if (ExceedsSystemPathLimit(path)) {
    throw EPathError("The specified path is too long");
  }
  // A ":" is the drive's on Windows, right after its letter, or nowhere;
  // elsewhere it is a character like any other.
#ifdef _WIN32
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == ':' && !(i == 1 && IsAsciiLetter(path[0]))) {
      throw EPathError("The path format is not supported");
    }
  }
#endif
  bool only_blanks = true;
  for (char c : path) only_blanks = only_blanks && IsControlOrBlank(c);
  if (only_blanks) throw EPathError("Invalid characters in path");
  for (char c : path) {
    if (IsInvalidPathCharacter(c)) {
      throw EPathError("Invalid characters in path");
    }
  }
  if (!DirectoryExists(ExtractFileDir(ExpandFileName(path)))) {
    // The one of these whose path is worth naming: it says which folder
    // is missing. (A path too long or of bad characters is no help.)
    throw EPathError("The specified path was not found", path);
  }
}

void LoadCSV(CsvTable& table, const std::string& file_name) {
  if (!FileExists(file_name)) {
    table.AppendLine(kCsvHeader);
    return;
  }
  // The CSV file ends where its bytes end: a save must keep them all.
  // Beyond its bounds it is refused before the run writes anything.
  TextFileReader reader(file_name, kUserFileRules);
  std::string line;
  while (reader.ReadLine(line)) table.AppendLine(std::move(line));
}

void SaveCSV(const CsvTable& table, const std::string& file_name) {
  SaveCSV(table, file_name, WriteAllBytes);
}

void SaveCSV(const CsvTable& table, const std::string& file_name,
             const BytesWriter& writer) {
  const std::string text = table.Text();
  CheckCsvPath(file_name);
  WriteFileReplacing(file_name, text, writer);
}

}  // namespace torvalin
