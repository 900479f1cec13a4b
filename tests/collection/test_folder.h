// A fresh folder for one test, removed with everything in it afterwards.
#ifndef TORVALIN_TESTS_COLLECTION_TEST_FOLDER_H_
#define TORVALIN_TESTS_COLLECTION_TEST_FOLDER_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace torvalin::testing {

class TestFolder {
 public:
  TestFolder() {
    std::string pattern = ::testing::TempDir() + "torvalin-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed for " << pattern;
    }
    path_ = pattern + "/";
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // The folder's path, ending with "/".
  const std::string& path() const { return path_; }

  // Writes |bytes| into the file |name| in the folder; returns its path.
  std::string Write(const std::string& name, std::string_view bytes) const {
    const std::string file = path_ + name;
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << file;
    return file;
  }

  // The bytes of the file at |file|.
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_COLLECTION_TEST_FOLDER_H_
