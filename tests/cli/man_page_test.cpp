// The manual page of torvalin-cli against the command table: each
// command's synopsis there names the options of its synopsis in the table,
// its OPTIONS section describes every option, and each command's entry
// says what it reads and writes of every file or folder its options name,
// so that neither drifts.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/commands.h"

namespace torvalin::cli {
namespace {

using Names = std::set<std::string, std::less<>>;

std::string ManPage() {
  std::ifstream file(TORVALIN_CLI_MAN_PAGE, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The text of the section "# |title|", up to the next one.
std::string Section(const std::string& page, std::string_view title) {
  const std::string head = "\n# " + std::string(title) + "\n";
  const std::size_t start = page.find(head);
  if (start == std::string::npos) return "";
  const std::size_t end = page.find("\n# ", start + head.size());
  return page.substr(start + head.size(), end - start - head.size());
}

// Every "*--name*" or "*-q*" in |text|, and "OPTIONS" for "_OPTIONS_".
Names OptionNames(const std::string& text) {
  static const std::regex kName(R"(\*(--?[a-z][a-z-]*)\*|_(OPTIONS)_)");
  Names names;
  for (std::sregex_iterator it(text.begin(), text.end(), kName), end; it != end;
       ++it) {
    names.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
  }
  return names;
}

// The options each command's synopsis names, by the command's name; the
// paragraph "*torvalin-cli* *--help* | *--version*" under "".
std::map<std::string, Names, std::less<>> SynopsisNames(
    const std::string& page) {
  std::map<std::string, Names, std::less<>> names;
  std::istringstream paragraphs(Section(page, "SYNOPSIS"));
  std::string paragraph, line;
  const auto take = [&] {
    static const std::regex kHead(R"(^\*torvalin-cli ?([a-z]*)\*)");
    std::smatch head;
    if (std::regex_search(paragraph, head, kHead)) {
      names[head[1].str()].merge(OptionNames(paragraph));
    }
    paragraph.clear();
  };
  while (std::getline(paragraphs, line)) {
    if (line.empty()) {
      take();
    } else {
      paragraph += line + '\n';
    }
  }
  take();
  return names;
}

// The options |command|'s synopsis names; "OPTIONS" for its piece
// "[OPTIONS]", the rest of what it takes.
Names TableSynopsisNames(const Command& command) {
  Names names;
  for (const SynopsisPiece& piece : command.synopsis) {
    names.insert(piece.option != nullptr ? std::string(piece.option->name)
                                         : "OPTIONS");
  }
  if (command.synopsis.empty()) {
    for (const Option* option : command.options) {
      names.insert(std::string(option->name));
    }
  }
  return names;
}

TEST(ManPageTest, EachSynopsisNamesTheOptionsOfTheCommandsSynopsis) {
  const std::map<std::string, Names, std::less<>> synopses =
      SynopsisNames(ManPage());
  Names others;  // --help and --version
  for (const Command* command : Commands()) {
    SCOPED_TRACE(command->name);
    if (command->summary.empty()) {
      others.insert(std::string(command->name));
      continue;
    }
    const auto synopsis = synopses.find(command->name);
    ASSERT_NE(synopsis, synopses.end());
    EXPECT_EQ(synopsis->second, TableSynopsisNames(*command));
  }
  const auto synopsis = synopses.find("");
  ASSERT_NE(synopsis, synopses.end());
  EXPECT_EQ(synopsis->second, others);
}

// Each entry of the OPTIONS section starts with a line of its names
// ("*-q*, *--quiet*"); the help and the version are commands of the table.
TEST(ManPageTest, TheOptionsSectionDescribesEveryOptionOfTheTable) {
  std::istringstream lines(Section(ManPage(), "OPTIONS"));
  Names described;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("*-")) described.merge(OptionNames(line));
  }
  Names table;
  for (const Command* command : Commands()) {
    if (command->summary.empty()) table.insert(std::string(command->name));
    for (const Option* option : command->options) {
      table.insert(std::string(option->name));
      if (!option->short_name.empty()) {
        table.insert(std::string(option->short_name));
      }
    }
  }
  for (const std::string& name : described) {
    EXPECT_TRUE(table.contains(name) || FindCommand(name) != nullptr)
        << name << " is in the manual page but not in the command table";
  }
  for (const std::string& name : table) {
    EXPECT_TRUE(described.contains(name))
        << name << " is in the command table but not in the manual page";
  }
}

// Each entry of the OPTIONS section but the help's and the version's
// starts its text with the commands that take it ("*settings*, *report*,
// *serve*: the tariffs' file", "*import --readings*: the form"): those
// of the table, each one.
TEST(ManPageTest, EachOptionNamesTheCommandsThatTakeIt) {
  static const std::regex kList(R"(^\t((?:\*[a-z][a-z -]*\*(?:, )?)+): )");
  static const std::regex kCommand(R"(\*([a-z]+))");
  std::istringstream lines(Section(ManPage(), "OPTIONS"));
  std::string head;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("*-")) {
      head = line;
      continue;
    }
    if (head.empty()) continue;
    SCOPED_TRACE(head);
    Names listed;
    std::smatch list;
    if (std::regex_search(line, list, kList)) {
      const std::string commands = list[1].str();
      for (std::sregex_iterator it(commands.begin(), commands.end(), kCommand),
           end;
           it != end; ++it) {
        listed.insert((*it)[1].str());
      }
    }
    for (const std::string& name : OptionNames(head)) {
      if (FindCommand(name) != nullptr) continue;  // --help, --version
      Names taking;
      for (const Command* command : Commands()) {
        for (const Option* option : command->options) {
          if (option->name == name || option->short_name == name) {
            taking.insert(std::string(command->name));
          }
        }
      }
      EXPECT_EQ(listed, taking) << name;
    }
    head.clear();
  }
}

// The paragraph of |command|'s entry in the COMMANDS section that starts
// "Reads ": what it reads and writes.
std::string FilesParagraph(const std::string& page, std::string_view command) {
  std::istringstream lines(Section(page, "COMMANDS"));
  const std::string head = "*" + std::string(command) + "*";
  bool in_entry = false;
  std::string paragraph;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != '\t') in_entry = line == head;
    if (!in_entry) continue;
    if (line.starts_with("\tReads ")) {
      paragraph = line;
    } else if (!paragraph.empty() && line.starts_with("\t")) {
      paragraph += '\n' + line;
    } else if (!paragraph.empty()) {
      break;
    }
  }
  return paragraph;
}

// The table does not say whether a command reads or writes a file, nor
// knows the files read without an option of their own (collect's events
// file): it holds that the page's paragraph names each file or folder
// option the command takes, and no option it does not take.
TEST(ManPageTest, EachCommandSaysWhatItDoesWithEveryFileItsOptionsName) {
  const std::string page = ManPage();
  for (const Command* command : Commands()) {
    if (command->summary.empty()) continue;
    SCOPED_TRACE(command->name);
    const std::string paragraph = FilesParagraph(page, command->name);
    ASSERT_FALSE(paragraph.empty())
        << "no paragraph \"Reads ...\" in the entry of " << command->name;
    Names files;
    for (const Option* option : command->options) {
      if (option->value == "FILE" || option->value == "FOLDER") {
        files.insert(std::string(option->name));
      }
    }
    EXPECT_EQ(OptionNames(paragraph), files) << paragraph;
  }
}

}  // namespace
}  // namespace torvalin::cli
