// The INI layer on any file content: writing one key changes that key's
// line (or adds it, with its section where that is missing) and no other
// line, reading it back gives the value written, and every other key reads
// as before.
//
// Input: the file's content, written with the "URL" key of "MAIN"; or,
// when the input begins with "@", a first line "@section|key|value" and
// then the content.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "settings/ini_document.h"
#include "table/text_file_reader.h"

namespace torvalin::fuzz {
namespace {

struct Write {
  std::string section = "MAIN";
  std::string key = "URL";
  std::string value = "http://192.168.178.40/fileserver/log/message/";
  std::string_view content;
};

Write ParseInput(std::string_view input) {
  Write write;
  write.content = input;
  if (!input.starts_with('@')) return write;
  const size_t line_end = input.find('\n');
  if (line_end == std::string_view::npos) return write;
  std::string_view line = input.substr(1, line_end - 1);
  const size_t first_bar = line.find('|');
  if (first_bar == std::string_view::npos) return write;
  const size_t second_bar = line.find('|', first_bar + 1);
  if (second_bar == std::string_view::npos) return write;
  write.section = line.substr(0, first_bar);
  write.key = line.substr(first_bar + 1, second_bar - first_bar - 1);
  write.value = line.substr(second_bar + 1);
  write.content = input.substr(line_end + 1);
  return write;
}

// The lines of |content|, each with its line end (CR LF, LF or CR), as the
// INI layer splits them.
std::vector<std::string_view> Lines(std::string_view content) {
  std::vector<std::string_view> lines;
  size_t begin = 0;
  while (begin < content.size()) {
    size_t end = content.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) {
      end = content.size();
    } else if (content[end] == '\r' && end + 1 < content.size() &&
               content[end + 1] == '\n') {
      end += 2;
    } else {
      end += 1;
    }
    lines.push_back(content.substr(begin, end - begin));
    begin = end;
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsValidUtf8(std::string_view text) {
  return DecodeUtf8OrWindows1252(text) == text;
}

// A name that the file can hold as it stands: valid UTF-8 on one line, and
// nothing in it that would make its line a comment, a section header or
// another key.
bool IsPlainKey(std::string_view key) {
  const std::string_view name = Trimmed(key);
  return !name.empty() && IsValidUtf8(key) &&
         key.find_first_of("\r\n=") == std::string_view::npos &&
         name.front() != ';' && name.front() != '[';
}

bool IsPlainSection(std::string_view section) {
  return IsValidUtf8(section) &&
         section.find_first_of("\r\n]") == std::string_view::npos;
}

// A value that reads back exactly: one line, no blanks around it, not in
// quotes, valid UTF-8.
bool IsPlainValue(std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) return false;
  if (Trimmed(value) != value || !IsValidUtf8(value)) return false;
  return !(value.size() >= 2 &&
           (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front());
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  a = Trimmed(a);
  b = Trimmed(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The lines of |before| and |after| agree except for one stretch in the
// middle: at most one line of |before| and three of |after| (a line end
// given to the old last line, a section header and the key line).
void CheckOnlyTheKeysLinesChanged(std::string_view before,
                                  std::string_view after, bool key_existed,
                                  std::string_view input) {
  const std::vector<std::string_view> old_lines = Lines(before);
  const std::vector<std::string_view> new_lines = Lines(after);
  size_t prefix = 0;
  while (prefix < old_lines.size() && prefix < new_lines.size() &&
         old_lines[prefix] == new_lines[prefix]) {
    ++prefix;
  }
  size_t suffix = 0;
  while (suffix < old_lines.size() - prefix &&
         suffix < new_lines.size() - prefix &&
         old_lines[old_lines.size() - 1 - suffix] ==
             new_lines[new_lines.size() - 1 - suffix]) {
    ++suffix;
  }
  const size_t old_changed = old_lines.size() - prefix - suffix;
  const size_t new_changed = new_lines.size() - prefix - suffix;
  Require(old_changed <= 1 && new_changed <= 3,
          "a write changed more than the key's own lines", input);
  if (old_changed == 0) return;  // lines inserted only

  const std::string_view old_line = old_lines[prefix];
  const std::string_view new_line = new_lines[prefix];
  if (key_existed && new_changed == 1) {
    // The key's line keeps everything up to its "=" and its line end.
    const size_t equals = old_line.find('=');
    Require(
        equals != std::string_view::npos &&
            new_line.substr(0, equals + 1) == old_line.substr(0, equals + 1),
        "the key's line lost what stands before its \"=\"", input);
    const size_t old_end = old_line.find_first_of("\r\n");
    const size_t new_end = new_line.find_first_of("\r\n");
    Require((old_end == std::string_view::npos) ==
                    (new_end == std::string_view::npos) &&
                (old_end == std::string_view::npos ||
                 old_line.substr(old_end) == new_line.substr(new_end)),
            "the key's line changed its line end", input);
    return;
  }
  // Otherwise the old line was the last one, without a line end, and has
  // been given one.
  Require(prefix + 1 == old_lines.size() &&
              old_line.find_first_of("\r\n") == std::string_view::npos &&
              new_line.substr(0, old_line.size()) == old_line &&
              new_line.substr(old_line.size()).find_first_not_of("\r\n") ==
                  std::string_view::npos,
          "a line other than the key's changed", input);
}

}  // namespace
}  // namespace torvalin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace torvalin;
  using namespace torvalin::fuzz;
  const std::string_view input = AsText(data, size);
  const Write write = ParseInput(input);

  const std::optional<std::string> before =
      FindIniValue(write.content, write.section, write.key);
  const std::string updated =
      WithIniValue(write.content, write.section, write.key, write.value);
  // Names are the program's own; only one with a line break in it could
  // add lines of its own.
  const bool names_on_one_line =
      (write.section + write.key).find_first_of("\r\n") == std::string::npos;
  if (names_on_one_line) {
    CheckOnlyTheKeysLinesChanged(write.content, updated, before.has_value(),
                                 input);
  }

  if (!IsPlainSection(write.section) || !IsPlainKey(write.key)) return 0;

  const std::optional<std::string> after =
      FindIniValue(updated, write.section, write.key);
  Require(after.has_value(), "the written key cannot be read back", input);
  if (IsPlainValue(write.value)) {
    Require(*after == write.value, "the key reads back another value", input);
  }
  Require(
      WithIniValue(updated, write.section, write.key, write.value) == updated,
      "writing the same value again changed the file", input);

  // The other settings of the program read as they did.
  static constexpr std::string_view kOtherKeys[] = {"URL", "CountLogfiles",
                                                    "Log", "CsvFile"};
  for (std::string_view other : kOtherKeys) {
    for (std::string_view section :
         {std::string_view("MAIN"), std::string_view(write.section)}) {
      if (SameNameIgnoringCase(section, write.section) &&
          SameNameIgnoringCase(other, write.key)) {
        continue;
      }
      Require(FindIniValue(write.content, section, other) ==
                  FindIniValue(updated, section, other),
              "writing one key changed what another key reads", input);
    }
  }
  return 0;
}
