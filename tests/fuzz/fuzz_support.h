// What the fuzz targets share: a scratch folder for the files they write,
// whole-file reads and writes, and the check that turns a broken property
// into a finding.
#ifndef TORVALIN_TESTS_FUZZ_FUZZ_SUPPORT_H_
#define TORVALIN_TESTS_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace torvalin::fuzz {

// A folder of this process's own, ending with "/", on /dev/shm where there
// is one: the targets write and sync files for every input, and a memory
// file system makes that cheap. Removed when the process exits.
const std::string& ScratchFolder();

// The bytes of the file at |path|; "" when it cannot be read.
std::string ReadBytes(const std::string& path);

// Replaces the file at |path| with |bytes|; aborts when that fails, as
// nothing can be tested then.
void WriteBytes(const std::string& path, std::string_view bytes);

// True when a file (or anything else) exists at |path|.
bool Exists(const std::string& path);

// Reports |what| with |input| and aborts, so libFuzzer records the input.
[[noreturn]] void Fail(std::string_view what, std::string_view input);

// Fail() unless |condition| holds.
inline void Require(bool condition, std::string_view what,
                    std::string_view input) {
  if (!condition) Fail(what, input);
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace torvalin::fuzz

#endif  // TORVALIN_TESTS_FUZZ_FUZZ_SUPPORT_H_
