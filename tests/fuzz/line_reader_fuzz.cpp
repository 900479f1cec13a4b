// The text-file line reader and LoadValue on any file content: the reader
// gives the lines that an independent splitter finds in the same bytes,
// and LoadValue gives the value (or the failure) of the last matching line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "collection/log_value.h"
#include "fuzz_support.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "table/text_file_reader.h"
#include "text/str_to_float.h"

namespace torvalin::fuzz {
namespace {

constexpr char kCtrlZ = 26;
constexpr std::string_view kValueMarker = "Value: ";
constexpr std::string_view kStatusMarker = " Error: no error";

// The reader's rules on bytes held in memory: lines end at LF (a CR before
// it belongs to the line end), a lone CR is dropped, Ctrl-Z ends the file
// where a line would begin and the line inside one.
std::vector<std::string> ReferenceLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool begun = false;
  for (char c : bytes) {
    if (c == kCtrlZ) {
      if (!begun) return lines;
      lines.push_back(DecodeUtf8OrWindows1252(line));
      line.clear();
      begun = false;
    } else if (c == '\n') {
      lines.push_back(DecodeUtf8OrWindows1252(line));
      line.clear();
      begun = false;
    } else {
      if (c != '\r') line += c;
      begun = true;
    }
  }
  if (begun) lines.push_back(DecodeUtf8OrWindows1252(line));
  return lines;
}

// |text| as LoadValue's message names it: its first 40 characters, and
// "\xE2\x80\xA6" (U+2026) when more follow.
std::string ShownValueText(const std::string& text) {
  size_t end = 0;
  for (int characters = 0; characters < 40 && end < text.size(); ++characters) {
    end += std::max<size_t>(
        1, Utf8CharacterLength(std::string_view(text).substr(end)));
  }
  return end < text.size() ? text.substr(0, end) + "\xE2\x80\xA6" : text;
}

// What LoadValue must give for |lines|: a value or a conversion message.
struct Outcome {
  long double value = 0;
  std::optional<std::string> failure;
};

Outcome ReferenceValue(const std::vector<std::string>& lines,
                       std::string_view separator) {
  Outcome outcome;
  for (const std::string& line : lines) {
    const size_t value_pos = line.find(kValueMarker);
    const size_t status_pos = line.find(kStatusMarker);
    if (value_pos == std::string::npos || status_pos == std::string::npos) {
      continue;
    }
    const size_t start = value_pos + kValueMarker.size();
    std::string text;
    if (status_pos > start) {
      for (char c : line.substr(start, status_pos - start)) {
        if (c == '.') {
          text += separator;
        } else {
          text += c;
        }
      }
    }
    try {
      outcome.value = StrToFloat(text, separator);
    } catch (const EConvertError&) {
      // A failure carries its text as a C string: a NUL ends it.
      outcome.failure = std::string(
          ("'" + ShownValueText(text) + "' is not a valid floating point value")
              .c_str());
      return outcome;
    }
  }
  return outcome;
}

bool SameValue(long double a, long double b) {
  return a == b || (a != a && b != b);
}

}  // namespace
}  // namespace torvalin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace torvalin;
  using namespace torvalin::fuzz;
  const std::string_view input = AsText(data, size);
  if (input.empty()) return 0;

  // The first byte picks the decimal separator and whether a long first
  // line carries the rest across the reader's 64 KiB block boundary.
  static constexpr std::string_view kSeparators[] = {".", ",", "\xD9\xAB"};
  const unsigned char control = static_cast<unsigned char>(input[0]);
  const std::string_view separator = kSeparators[control % 3];
  std::string bytes;
  if (control & 0x80) bytes.assign(65536 - 16 + (control & 0x1F), 'a');
  bytes.append(input.substr(1));

  const std::string path = ScratchFolder() + "log_2024-03-04.txt";
  WriteBytes(path, bytes);

  std::vector<std::string> lines;
  {
    TextFileReader reader(path);
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    Require(!reader.ReadLine(line) && line.empty(),
            "the reader gives nothing after its end", input);
  }
  const std::vector<std::string> expected_lines = ReferenceLines(bytes);
  Require(lines == expected_lines, "reader lines differ from the reference",
          input);
  for (const std::string& line : lines) {
    Require(DecodeUtf8OrWindows1252(line) == line,
            "a line given by the reader is not valid UTF-8", input);
  }

  const Outcome expected = ReferenceValue(expected_lines, separator);
  // Read back from the file, and taken from the bytes written into it (as
  // one block, where the file comes in blocks of 64 KiB).
  WrittenContent written;
  {
    std::error_code error;
    const FileDescriptor file = OpenForReading(path, error, written.version);
    Require(file.valid(), "the file just written does not open", input);
  }
  written.bytes = bytes;
  {
    TextFileReader reader(path, &written);
    std::vector<std::string> written_lines;
    std::string line;
    while (reader.ReadLine(line)) written_lines.push_back(line);
    Require(written_lines == expected_lines,
            "the lines of the written bytes differ from the reference", input);
  }
  const WrittenContent* const sources[] = {&written, nullptr};
  for (const WrittenContent* source : sources) {
    try {
      const long double value = LoadValue(path, separator, source);
      Require(!expected.failure, "LoadValue converted a text it must refuse",
              input);
      Require(SameValue(value, expected.value),
              "LoadValue gave another value than the last matching line",
              input);
    } catch (const EConvertError& error) {
      Require(expected.failure && *expected.failure == error.what(),
              "LoadValue failed with another message than the first bad line",
              input);
    }
  }
  return 0;
}
