/*
 * Checks that a file ends up readable and writable by its owner alone, whether it existed with
 * wider permissions or not at all. The mode is looked at by path and again through an open
 * descriptor, and the contents must survive.
 */
#include "platform/secret_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "support/temp_folder.h"

namespace torvalin {
namespace {

using std::filesystem::perms;
using torvalin::testing::ReadBytes;
using torvalin::testing::TempFolder;

#ifndef _WIN32
// Windows files take their folder's permissions: nothing to look at there.
TEST(MakeOwnerOnly, LeavesTheFileToItsOwnerAloneAndCreatesAMissingOne) {
  TempFolder folder;
  const std::string open_file = folder.Write("open.ini", "[MAIN]\n");
  // Starts from 0644, set outright so that the umask has no say in it.
  std::filesystem::permissions(
      open_file, perms::owner_read | perms::owner_write | perms::group_read |
                     perms::others_read);
  const std::string missing = folder.Path("new.ini");
  for (const std::string& path : {open_file, missing}) {
    // A false result is the success here, as the checks below show.
    EXPECT_FALSE(MakeOwnerOnly(path)) << path;
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              perms::owner_read | perms::owner_write)
        << path;
    std::error_code error;
    const FileDescriptor file = OpenForReading(path, error);
    ASSERT_TRUE(file.valid()) << path;
    EXPECT_FALSE(OthersMayRead(file.get())) << path;
    EXPECT_EQ(ModeText(file.get()), "0600");
  }
  EXPECT_EQ(ReadBytes(open_file), "[MAIN]\n");
  EXPECT_EQ(ReadBytes(missing), "");
}
#endif

}  // namespace
}  // namespace torvalin
