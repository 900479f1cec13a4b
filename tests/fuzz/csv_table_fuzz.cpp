// LoadCSV, the date lookup and SaveCSV on any CSV file content: the lines
// hold no line end, the lookup keeps to its word rule, the save writes the
// table's text byte for byte, and reading the saved file back gives the
// same lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "table/csv_file.h"
#include "table/csv_table.h"
#include "table/text_file_reader.h"

namespace torvalin::fuzz {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

bool IsAsciiLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

// A character that ends a word under any sensible rule: ASCII, neither a
// letter, a digit nor "_".
bool IsClearBoundary(char c) {
  return static_cast<unsigned char>(c) < 0x80 && !IsAsciiLetterOrDigit(c) &&
         c != '_';
}

struct Occurrences {
  bool clearly_whole = false;   // bounded by clear boundaries or line ends
  bool possibly_whole = false;  // no letter or digit right beside it
};

// Where |word| stands in |line|, letter case ignored.
Occurrences Find(std::string_view line, std::string_view word) {
  Occurrences found;
  if (word.empty()) return found;
  for (size_t start = 0; start + word.size() <= line.size(); ++start) {
    bool equal = true;
    for (size_t i = 0; i < word.size() && equal; ++i) {
      equal = Lower(line[start + i]) == Lower(word[i]);
    }
    if (!equal) continue;
    const size_t end = start + word.size();
    const bool before_ok = start == 0 || IsClearBoundary(line[start - 1]);
    const bool after_ok = end == line.size() || IsClearBoundary(line[end]);
    if (before_ok && after_ok) found.clearly_whole = true;
    const bool before_possible =
        start == 0 || !IsAsciiLetterOrDigit(line[start - 1]);
    const bool after_possible =
        end == line.size() || !IsAsciiLetterOrDigit(line[end]);
    if (before_possible && after_possible) found.possibly_whole = true;
  }
  return found;
}

}  // namespace
}  // namespace torvalin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace torvalin;
  using namespace torvalin::fuzz;
  const std::string_view input = AsText(data, size);
  const std::string loaded_path = ScratchFolder() + "Loaded.csv";
  const std::string saved_path = ScratchFolder() + "Saved.csv";
  WriteBytes(loaded_path, input);

  CsvTable table;
  LoadCSV(table, loaded_path);
  // A Ctrl-Z is an ordinary byte of the CSV file: every one is kept.
  std::size_t ctrl_z_count = 0;
  for (const std::string& line : table.lines()) {
    Require(line.find_first_of("\r\n") == std::string::npos,
            "a loaded line holds a line end", input);
    Require(DecodeUtf8OrWindows1252(line) == line,
            "a loaded line is not valid UTF-8", input);
    ctrl_z_count +=
        static_cast<std::size_t>(std::count(line.begin(), line.end(), '\x1A'));
  }
  Require(ctrl_z_count == static_cast<std::size_t>(
                              std::count(input.begin(), input.end(), '\x1A')),
          "a Ctrl-Z of the file was lost", input);

  // Dates a run would look up, and the first ten bytes of the file, which
  // the fuzzer can shape into anything.
  std::vector<std::string> words = {"2024-03-04", "2024-02-29"};
  if (!table.empty()) words.push_back(table.lines()[0].substr(0, 10));
  for (const std::string& word : words) {
    bool clearly_whole = false;
    bool possibly_whole = false;
    for (const std::string& line : table.lines()) {
      const Occurrences found = Find(line, word);
      clearly_whole = clearly_whole || found.clearly_whole;
      possibly_whole = possibly_whole || found.possibly_whole;
    }
    const bool contains = table.ContainsWord(word);
    if (clearly_whole) {
      Require(contains, "a whole word was not found", input);
    }
    if (contains) {
      Require(possibly_whole,
              "a word was found beside a letter or digit, or not at all",
              input);
    }
  }

  SaveCSV(table, saved_path);
  const std::string saved = ReadBytes(saved_path);
  Require(saved == table.Text(), "the saved bytes are not the table's text",
          input);

  CsvTable reloaded;
  LoadCSV(reloaded, saved_path);
  Require(reloaded.lines() == table.lines(),
          "reading the saved file back gives other lines", input);

  // The second save of the same table changes nothing.
  SaveCSV(reloaded, saved_path);
  Require(ReadBytes(saved_path) == saved, "a second save wrote other bytes",
          input);
  return 0;
}
