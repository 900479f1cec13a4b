// The faults the fuzz targets found, each as a readable case: what went
// wrong, and what the code does now.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/ini_document.h"

namespace torvalin {
namespace {

// A file whose first line ends in a lone CR, so added lines end in CR: a
// key added in front of an empty line that ends in LF took that LF as the
// second half of its own line end, and the empty line was gone.
TEST(FuzzFindingsTest, AddedKeyKeepsTheEmptyLineAfterIt) {
  const std::string content = "[MAIN]\rURL=u\n\n[Other]\rx=1\r";
  const std::string updated = WithIniValue(content, "MAIN", "Log", "l");
  EXPECT_EQ(updated, "[MAIN]\rURL=u\nLog=l\r\n\n[Other]\rx=1\r");
  EXPECT_EQ(FindIniValue(updated, "MAIN", "Log"), "l");
  EXPECT_EQ(FindIniValue(updated, "Other", "x"), "1");
}

}  // namespace
}  // namespace torvalin
