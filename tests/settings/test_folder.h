// A temporary folder of one test, removed with everything in it at the end.
#ifndef TORVALIN_TESTS_SETTINGS_TEST_FOLDER_H_
#define TORVALIN_TESTS_SETTINGS_TEST_FOLDER_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace torvalin {

class TestFolder {
 public:
  TestFolder() {
    // mkdtemp writes the name it chose over the six X at the end, so the pattern has to be a
    // string that can be changed.
    std::string pattern = ::testing::TempDir() + "torvalin-settings-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    EXPECT_FALSE(path_.empty()) << "mkdtemp failed for " << pattern;
  }
  ~TestFolder() {
    // Taking an error code keeps these calls from throwing file system errors, which would end the
    // program when leaving a destructor.
    std::error_code error;
    // Tests take permissions away; give them back so that all goes.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    // The walk enters a folder only on the next increment, after the loop body has given its
    // permissions back, so a locked folder can be read by then.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator();
         it.increment(error)) {
      std::filesystem::permissions(it->path(),
                                   std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, error);
    }
    std::filesystem::remove_all(path_, error);
  }
  // A copy would remove the folder while the other object still uses it.
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // |name| inside the folder.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  // Opening empties an existing file first; binary mode keeps line ends as given.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

inline std::string ReadBytes(const std::string& path) {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

}  // namespace torvalin

#endif  // TORVALIN_TESTS_SETTINGS_TEST_FOLDER_H_
