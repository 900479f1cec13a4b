/*
 * Checks that the texts marked for translation in the C++ sources and the entries of the PO files
 * agree. The first test scans src/ for marked texts, adds those that reach the page through data,
 * and compares the lot with each PO file in both directions. The second compares the PO files with
 * what Tr returns at run time. The rest feed the comparison and ParsePoFile small inputs written
 * out here, since the first two lean on both. Texts are compared in unescaped form.
 */
#include "dashboard/translations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dashboard/overview.h"
#include "report/report_columns.h"

namespace torvalin {
namespace {

namespace fs = std::filesystem;

constexpr Language kDe = Language::kGerman;

// A text the code marks, and where.
struct Marked {
  // Joined and unescaped, so it can be compared directly with the |english| of a PO entry.
  std::string text;
  std::string where;  // "src/dashboard/page_renderer.cpp:42"
};

// A file that cannot be opened reads as an empty string, without an error here.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The text of C++ string literals as the compiler joins them: "a" "b".
std::string LiteralText(const std::string& literals) {
  // A backslash is taken together with the character after it, so an escaped quote does not end
  // the literal. From "a\"b" "c" the parts are a\"b and c, joined as a\"bc.
  static const std::regex kPart("\"((?:[^\"\\\\]|\\\\.)*)\"");
  std::string quoted;
  for (std::sregex_iterator it(literals.begin(), literals.end(), kPart), end;
       it != end; ++it) {
    quoted += (*it)[1].str();
  }
  // The same escapes as a PO string's.
  return ParsePoFile("msgid \"" + quoted + "\"\nmsgstr \"x\"\n").at(0).english;
}

// Every Tr(language, "…") of the files under |root|/src, and the chart's
// words.Tr("…"), comment lines left out.
std::vector<Marked> MarkedTexts(const fs::path& root) {
  // The first argument is optional and may be a plain, qualified or member name. Group 1 takes one
  // or more adjacent literals, which must run up to the closing parenthesis. A call that passes a
  // variable as its text does not match, which is why NamedTexts exists.
  static const std::regex kCall(
      "\\bTr\\(\\s*(?:[A-Za-z_:.]+\\s*,\\s*)?"
      "((?:\"(?:[^\"\\\\]|\\\\.)*\"\\s*)+)"
      "\\)");
  std::vector<Marked> marked;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    std::string code;
    std::istringstream lines(ReadAll(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      const auto first = line.find_first_not_of(" \t");
      // A comment line still leaves its newline behind, so the line numbers counted below stay
      // right. Lines are joined again because a call may be spread over several.
      code += (first != std::string::npos && line.compare(first, 2, "//") == 0)
                  ? "\n"
                  : line + "\n";
    }
    const std::string file = fs::relative(entry.path(), root).generic_string();
    for (std::sregex_iterator it(code.begin(), code.end(), kCall), end;
         it != end; ++it) {
      const auto at = static_cast<std::size_t>(it->position(0));
      const long line = 1 + std::count(code.begin(), code.begin() + at, '\n');
      marked.push_back(
          {LiteralText((*it)[1].str()), file + ":" + std::to_string(line)});
    }
  }
  return marked;
}

// The texts the page translates as they come, named where they are made:
// the columns' labels and the summary's ranges.
std::vector<Marked> NamedTexts() {
  std::vector<Marked> named;
  for (const ReportColumn& column : ReportColumns()) {
    if (!column.page_label.empty()) {
      named.push_back({std::string(column.page_label),
                       "src/report/report_columns.cpp (a page label)"});
    }
  }
  std::vector<Reading> readings;
  std::vector<DayTemperature> temperatures;
  const Day first = Day(std::chrono::year(2024) / 1 / 1);
  for (int i = 0; i < 40; ++i) {
    // Forty days in a row, 1 January to 9 February 2024, with values rising by 1 a day from 100 to
    // 139. The two days tried below are therefore 10 and 20 February.
    readings.push_back({first + std::chrono::days(i), 100.0 + i});
    temperatures.push_back({first + std::chrono::days(i), 5.0});
  }
  // With temperatures, the heating season's card too; a day after the
  // last reading names it "Yesterday", a later one "Last day".
  ReportOptions options;
  options.temperatures = TemperatureSeries(temperatures);
  for (const int today : {40, 50}) {
    for (const RangeFigures& range :
         BuildOverview(readings, options, first + std::chrono::days(today))
             .ranges) {
      // Both rounds may give the same name again; Problems looks at a repeated text only once.
      named.push_back({range.name, "src/dashboard/overview.cpp (a range)"});
      named.push_back(
          {range.before_name, "src/dashboard/overview.cpp (a year before)"});
    }
  }
  return named;
}

// A set, so a translation may reorder or repeat blanks: "{n} of {total}" and "{total}: {n}"
// compare equal. Only lower-case letters and underscores make a blank's name.
std::set<std::string> Blanks(const std::string& text) {
  static const std::regex kBlank("\\{[a-z_]+\\}");
  std::set<std::string> blanks;
  for (std::sregex_iterator it(text.begin(), text.end(), kBlank), end;
       it != end; ++it) {
    blanks.insert(it->str());
  }
  return blanks;
}

// What is wrong between the texts the code marks and one PO file
// |po_name| (a template: |is_template|), each problem a sentence that
// names the text and the file.
std::vector<std::string> Problems(const std::vector<Marked>& marked,
                                  const std::vector<PoEntry>& entries,
                                  const std::string& po_name,
                                  bool is_template) {
  std::vector<std::string> problems;
  // Points into |entries|, which must stay unchanged while the map is in use.
  std::map<std::string, const PoEntry*> by_english;
  for (const PoEntry& entry : entries) {
    // emplace keeps the first entry of a text, so a later duplicate is reported and the checks
    // below use the first.
    if (!by_english.emplace(entry.english, &entry).second) {
      problems.push_back(po_name + ":" + std::to_string(entry.line) + ": \"" +
                         entry.english + "\" is there twice");
    }
  }
  std::set<std::string> marked_texts;
  for (const Marked& text : marked) {
    // A text marked in several places is checked once, and its problem names the first place.
    if (!marked_texts.insert(text.text).second) continue;
    const auto found = by_english.find(text.text);
    if (found == by_english.end()) {
      problems.push_back("\"" + text.text + "\" (" + text.where +
                         ") is missing from " + po_name);
    } else if (!is_template && found->second->translated.empty()) {
      problems.push_back("\"" + text.text + "\" (" + text.where +
                         ") has no translation in " + po_name + ":" +
                         std::to_string(found->second->line));
    } else if (!is_template &&
               Blanks(text.text) != Blanks(found->second->translated)) {
      problems.push_back(po_name + ":" + std::to_string(found->second->line) +
                         ": the translation of \"" + text.text +
                         "\" has other {blanks} than it");
    }
  }
  // The other direction, which needs |marked_texts| complete. Problems come out as duplicates,
  // then marked texts in their order, then unused entries; the test of this function compares the
  // whole list in that order.
  for (const PoEntry& entry : entries) {
    if (!marked_texts.contains(entry.english)) {
      problems.push_back(po_name + ":" + std::to_string(entry.line) + ": \"" +
                         entry.english + "\" is marked nowhere in src/");
    }
  }
  return problems;
}

TEST(Translations, EveryMarkedTextIsInEachPoFileAndEveryEntryIsMarked) {
  const fs::path root = TORVALIN_SOURCE_DIR;
  std::vector<Marked> marked = MarkedTexts(root);
  // Checked before the named texts are added, so that they cannot hide a scan that found nothing.
  ASSERT_FALSE(marked.empty());
  for (Marked& named : NamedTexts()) marked.push_back(std::move(named));
  for (const char* po : {"de.po", "nl.po", "torvalin.pot"}) {
    const std::string name = std::string("src/dashboard/po/") + po;
    const std::vector<std::string> problems =
        Problems(marked, ParsePoFile(ReadAll(root / name)), name,
                 std::string(po).ends_with(".pot"));
    // One failure per problem and no early stop, so a single run lists them all for the three
    // files.
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
  }
}

TEST(Translations, TheBuildCarriesEachPoFilesTranslations) {
  const fs::path root = TORVALIN_SOURCE_DIR;
  for (const auto& [language, po] :
       {std::pair{kDe, "de.po"}, std::pair{Language::kDutch, "nl.po"}}) {
    const auto entries = ParsePoFile(ReadAll(root / "src/dashboard/po" / po));
    ASSERT_FALSE(entries.empty()) << po;
    for (const PoEntry& entry : entries) {
      EXPECT_EQ(Tr(language, entry.english), entry.translated) << po;
      // English is the key itself, so Tr must hand it back unchanged.
      EXPECT_EQ(Tr(Language::kEnglish, entry.english), entry.english);
    }
  }
  EXPECT_EQ(Tr(kDe, "A text no file has"), "A text no file has");
}

TEST(Translations, TheCheckNamesEachMissingUnusedOrMismatchedText) {
  const std::vector<Marked> marked = {{"Use", "src/a.cpp:3"},
                                      {"Cost", "src/b.cpp:9"},
                                      {"{n} days", "src/a.cpp:5"}};
  struct Case {
    const char* name;
    std::vector<PoEntry> entries;
    bool is_template;
    std::vector<std::string> problems;
  };
  // In the second case "Cost" is reported before "Gone" because marked texts are checked before
  // unused entries. In the third, "{n} days" has the blanks {n} and "Tage" has none.
  const Case cases[] = {
      {"all there",
       {{"Use", "Verbrauch", 4},
        {"Cost", "Kosten", 7},
        {"{n} days", "{n} Tage", 9}},
       false,
       {}},
      {"one missing, one unused",
       {{"Use", "Verbrauch", 4},
        {"Gone", "Weg", 7},
        {"{n} days", "{n} Tage", 9}},
       false,
       {"\"Cost\" (src/b.cpp:9) is missing from x.po",
        "x.po:7: \"Gone\" is marked nowhere in src/"}},
      {"untranslated and a blank lost",
       {{"Use", "", 4}, {"Cost", "Kosten", 7}, {"{n} days", "Tage", 9}},
       false,
       {"\"Use\" (src/a.cpp:3) has no translation in x.po:4",
        "x.po:9: the translation of \"{n} days\" has other {blanks} than it"}},
      {"a template needs no translations",
       {{"Use", "", 4}, {"Cost", "", 7}, {"{n} days", "", 9}, {"Use", "", 12}},
       true,
       {"x.po:12: \"Use\" is there twice"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Problems(marked, c.entries, "x.po", c.is_template), c.problems)
        << c.name;
  }
}

TEST(ParsePoFile, ReadsEntriesEscapesContinuationsAndFuzzyFlags) {
  // The header, with its empty msgid, yields no entry. The second text starts with an empty string
  // too, but continues on the next lines. One line ends in \r\n, and "Bare" follows "Cost" without
  // a blank line.
  const std::string po =
      "# a comment\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\n"
      "#: src/a.cpp\n"
      "msgid \"Use\"\n"
      "msgstr \"Verbrauch\"\n"
      "\n"
      "msgid \"\"\n"
      "\"A \\\"quoted\\\" \"\n"
      "\"text; two\\\\lines\\n\"\n"
      "msgstr \"Ein \\\"Text\\\"\"\n"
      "\"\\tweiter\"\r\n"
      "\n"
      "#, fuzzy\n"
      "msgid \"Cost\"\n"
      "msgstr \"Kosten\"\n"
      "msgid \"Bare\"\n"
      "msgstr \"\"\n";
  const std::vector<PoEntry> entries = ParsePoFile(po);
  // Must stop the test on a mismatch, as the loop below indexes |expected| by the size of
  // |entries|.
  ASSERT_EQ(entries.size(), 4u);
  const PoEntry expected[] = {
      {"Use", "Verbrauch", 7},
      {"A \"quoted\" text; two\\lines\n", "Ein \"Text\"\tweiter", 10},
      {"Cost", "", 17},
      {"Bare", "", 19},
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].english, expected[i].english);
    EXPECT_EQ(entries[i].translated, expected[i].translated);
    EXPECT_EQ(entries[i].line, expected[i].line);
  }
}

TEST(ParsePoFile, RefusesWhatPoDoesNotAllowNamingTheLine) {
  struct Case {
    const char* po;
    const char* what;
  };
  const Case cases[] = {
      {"msgid \"a\"\n", "1: msgid without msgstr"},
      {"msgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n",
       "3: msgstr without its msgid"},
      {"\"stray\"\n", "1: a string belongs to no msgid"},
      {"msgid a\nmsgstr \"b\"\n", "1: a string in quotes was expected"},
      {"msgid \"a\"b\"\nmsgstr \"\"\n",
       "1: a quote inside a string needs a backslash"},
      {"msgid \"a\\q\"\nmsgstr \"\"\n", "1: unknown escape \\q"},
      {"msgctxt \"x\"\nmsgid \"a\"\nmsgstr \"\"\n",
       "1: only msgid, msgstr, strings and comments are read here"},
  };
  for (const Case& c : cases) {
    try {
      ParsePoFile(c.po);
      // Reached only when nothing was thrown.
      ADD_FAILURE() << "no refusal of " << c.po;
    } catch (const std::invalid_argument& refusal) {
      // Made a std::string so that the characters are compared, not two pointers.
      EXPECT_EQ(std::string(refusal.what()), c.what) << c.po;
    }
  }
}

}  // namespace
}  // namespace torvalin
