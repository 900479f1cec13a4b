// A temporary folder of one test with helpers to put bytes into files and
// read them back; removed with everything in it at the end.
#ifndef TORVALIN_TESTS_SUPPORT_TEMP_FOLDER_H_
#define TORVALIN_TESTS_SUPPORT_TEMP_FOLDER_H_

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace torvalin::testing {

// A path given as a UTF-8 text, or as a path already.
inline std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::u8path(utf8);
}
inline std::filesystem::path FsPath(const char* utf8) {
  return std::filesystem::u8path(utf8);
}
inline const std::filesystem::path& FsPath(const std::filesystem::path& path) {
  return path;
}

// Writes |bytes| to the file at |path|, replacing what was there.
template <typename Path>
void WriteBytes(const Path& path, std::string_view bytes) {
  std::ofstream out(FsPath(path), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  ASSERT_TRUE(out.good()) << FsPath(path);
}

// The bytes of the file at |path|; empty when it cannot be read.
template <typename Path>
std::string ReadBytes(const Path& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// |path| as a UTF-8 text, the form the program takes paths in.
inline std::string PathText(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// The name a program |name| has as an executable file ("name.exe" on
// Windows).
inline std::string ExecutableName(const std::string& name) {
#ifdef _WIN32
  return name + ".exe";
#else
  return name;
#endif
}

// True when permission bits stop this process: not for root, and not on
// Windows, where chmod sets no more than a file's read-only flag.
inline bool PermissionBitsBind() {
#ifdef _WIN32
  return false;
#else
  return ::geteuid() != 0;
#endif
}

#ifndef _WIN32
// The permission bits of |path| (what chmod sets).
inline mode_t PermissionBits(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}
#endif

class TempFolder {
 public:
  // Throws when no folder can be made, so that no test ever works on a
  // path that is not its own.
  TempFolder() {
    namespace fs = std::filesystem;
    // A new folder of a random name, made by this call and no other, in
    // the way mkdtemp makes one (which Windows lacks).
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, 35);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = "torvalin-";
      for (int i = 0; i < 6; ++i) {
        const int n = pick(random);
        name += static_cast<char>(n < 10 ? '0' + n : 'a' + n - 10);
      }
      const std::string candidate = ::testing::TempDir() + name;
      std::error_code error;
      if (fs::create_directory(fs::u8path(candidate), error)) {
        path_ = candidate;
        return;
      }
      if (error) throw std::system_error(error, "create " + candidate);
    }
    throw std::runtime_error("no free temporary folder name");
  }
  ~TempFolder() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Tests take permissions away; give them back so that all goes. The
    // walk mends a folder's bits before it goes into that folder, and
    // leaves links alone: their targets are not this test's.
    fs::permissions(fs::u8path(path_), fs::perms::owner_all,
                    fs::perm_options::add, ignored);
    std::error_code walk;
    for (auto it = fs::recursive_directory_iterator(
             fs::u8path(path_), fs::directory_options::skip_permission_denied,
             walk);
         !walk && it != fs::recursive_directory_iterator();
         it.increment(walk)) {
      if (!it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                        ignored);
      }
    }
    fs::remove_all(fs::u8path(path_), ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder itself, without a final separator.
  const std::string& path() const { return path_; }

  // |name| inside the folder, written with the system's own separator ("\"
  // on Windows, also for the "/" inside |name|), as a user writes a path.
  std::string Path(std::string name) const {
#ifdef _WIN32
    std::replace(name.begin(), name.end(), '/', '\\');
    return path_ + "\\" + name;
#else
    return path_ + "/" + name;
#endif
  }

  // Writes |bytes| into the file |name| in the folder; returns its path.
  std::string Write(const std::string& name, std::string_view bytes) const {
    const std::string file = Path(name);
    WriteBytes(file, bytes);
    return file;
  }

  // The names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::u8path(path_))) {
      names.push_back(PathText(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_SUPPORT_TEMP_FOLDER_H_
