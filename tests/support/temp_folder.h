// A temporary folder of one test with helpers to put bytes into files and
// read them back; removed with everything in it at the end.
#ifndef TORVALIN_TESTS_SUPPORT_TEMP_FOLDER_H_
#define TORVALIN_TESTS_SUPPORT_TEMP_FOLDER_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace torvalin::testing {

// Writes |bytes| to the file at |path|, replacing what was there.
inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  ASSERT_TRUE(out.good()) << path;
}

// The bytes of the file at |path|; empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// The permission bits of |path| (what chmod sets).
inline mode_t PermissionBits(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

class TempFolder {
 public:
  // Throws when no folder can be made, so that no test ever works on a
  // path that is not its own.
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "torvalin-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(),
                              "mkdtemp " + pattern);
    }
    path_ = pattern;
  }
  ~TempFolder() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Tests take permissions away; give them back so that all goes. The
    // walk mends a folder's bits before it goes into that folder, and
    // leaves links alone: their targets are not this test's.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add,
                    ignored);
    std::error_code walk;
    for (auto it = fs::recursive_directory_iterator(
             path_, fs::directory_options::skip_permission_denied, walk);
         !walk && it != fs::recursive_directory_iterator();
         it.increment(walk)) {
      if (!it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                        ignored);
      }
    }
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder itself, without a final "/".
  const std::string& path() const { return path_; }

  // |name| inside the folder.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

  // Writes |bytes| into the file |name| in the folder; returns its path.
  std::string Write(const std::string& name, std::string_view bytes) const {
    const std::string file = Path(name);
    WriteBytes(file, bytes);
    return file;
  }

  // The names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_SUPPORT_TEMP_FOLDER_H_
