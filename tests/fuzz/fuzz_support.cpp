/*
 * Gives the fuzz targets a scratch folder for their files, whole-file reads and writes, and a way
 * to report a broken property. Failed writes and broken properties end in abort(), which a fuzzer
 * sees as a crash.
 */
#include "fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace torvalin::fuzz {

namespace {

namespace fs = std::filesystem;

std::string MakeScratchFolder() {
  for (const char* base : {"/dev/shm/", "/tmp/"}) {
    std::string pattern = std::string(base) + "torvalin-fuzz-XXXXXX";
    // mkdtemp fills in the X's in place, so |pattern| then holds the real name.
    if (mkdtemp(pattern.data()) != nullptr) return pattern + "/";
  }
  std::perror("mkdtemp");
  std::abort();
}

// Removes the scratch folder at exit; libFuzzer leaves through exit() when
// its time is up.
struct ScratchFolderOwner {
  std::string path = MakeScratchFolder();
  ~ScratchFolderOwner() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& ScratchFolder() {
  // Made on the first call and shared by later ones; abort() skips its destructor and leaves the
  // folder behind.
  static const ScratchFolderOwner owner;
  return owner.path;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the check, so an error in flushing the last bytes is noticed too.
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
}

bool Exists(const std::string& path) {
  std::error_code error;
  // Does not follow links, so a dangling symlink counts as existing.
  return fs::exists(fs::symlink_status(path, error));
}

void Fail(std::string_view what, std::string_view input) {
  std::fprintf(stderr, "property broken: %.*s\ninput (%zu bytes): \"",
               static_cast<int>(what.size()), what.data(), input.size());
  for (unsigned char c : input.substr(0, 512)) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", c);
    }
  }
  std::fprintf(stderr, "%s\"\n", input.size() > 512 ? "..." : "");
  std::abort();
}

}  // namespace torvalin::fuzz
