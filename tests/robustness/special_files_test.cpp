// A CSV path that names no regular file but a named pipe or a device: the
// save writes into it, as any program would, instead of putting a plain
// file in its place (which, run as root on /dev/null, would have replaced
// the system's /dev/null; the pipe stands in for it here, as a test on the
// real one could break the machine it runs on).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_system.h"
#include "support/temp_folder.h"
#include "table/csv_file.h"
#include "table/csv_table.h"

namespace torvalin {
namespace {

TEST(SpecialFilesTest, SaveIntoANamedPipeWritesThroughItAndKeepsIt) {
  testing::TempFolder folder;
  const std::string pipe = folder.Path("Values.csv");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  // A reader that does not wait for the writer, so a save that never
  // opens the pipe cannot hang the test.
  FileDescriptor reader(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_TRUE(reader.valid());

  CsvTable table;
  table.AppendLine(kCsvHeader);
  table.AppendRow("2024-03-04", 1234.5678L, ",");
  SaveCSV(table, pipe);

  std::string received;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(reader.get(), buffer, sizeof buffer)) > 0) {
    received.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(received, "Date;Value\r\n2024-03-04;1234,57\r\n");
  struct stat status;
  ASSERT_EQ(::lstat(pipe.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe was replaced";
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Values.csv"});
}

}  // namespace
}  // namespace torvalin
