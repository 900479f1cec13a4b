/*
 * Checks the warnings about names in a settings text that the program does not know. Each case
 * sends its content through ListIniNames and the result to UnknownSettingWarnings, then compares
 * the whole list, so a missing, extra or misplaced warning fails. No file is read: c.ini is only
 * the name put into the messages.
 */
#include "settings/setting_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/ini_document.h"

namespace torvalin {
namespace {

TEST(UnknownSettingWarnings, NamesEachUnreadNameWithTheNearestKnownOne) {
  const std::string head = "warning: c.ini line ";
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"every name known, in any letter case",
       "[main]\nurl=x\n[COLLECT]\nStaleAfter=3\n[Report]\nBILLINGSTART=01-01\n"
       "[SERVE]\nCollectAt=06:00\nToken=x\n",
       {}},
      {"a section a letter short",
       "[COLECT]\nStaleAfter=3\n",
       {head + "1: unknown section [COLECT]; did you mean '[COLLECT]'?"}},
      {"a section near none, whose keys go with it",
       "[Window]\nLeft=1\nTop=2\n",
       {head + "1: unknown section [Window]"}},
      {"a key with two letters swapped",
       "[REPORT]\nPirce=0.1\n",
       {head + "2: unknown key Pirce in section [REPORT]; did you mean "
               "'Price'?"}},
      {"a key of another section, named with it",
       "[MAIN]\nStaleAfter=3\nListen=127.0.0.1:1\n",
       {head + "2: unknown key StaleAfter in section [MAIN]; did you mean "
               "'[COLLECT] StaleAfter'?",
        head + "3: unknown key Listen in section [MAIN]; did you mean "
               "'[SERVE] Listen'?"}},
      {"a key near none",
       "[SERVE]\nColour=red\n",
       {head + "2: unknown key Colour in section [SERVE]"}},
      {"a key above every header",
       "CsvFile=x\n",
       {head + "1: unknown key CsvFile outside any section; did you mean "
               "'[MAIN] CsvFile'?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnknownSettingWarnings(ListIniNames(c.content), "c.ini"),
              c.expected);
  }
}

}  // namespace
}  // namespace torvalin
