// The CSV table: the ordered list of text lines (header, one row per
// collected day, and whatever else the CSV file holds) that a collection
// run loads, looks up, appends to and saves.
#ifndef TORVALIN_TABLE_CSV_TABLE_H_
#define TORVALIN_TABLE_CSV_TABLE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace torvalin {

class CsvTable {
 public:
  // The table becomes empty.
  void Clear();

  // Appends |line| (UTF-8, no line end) as the new last line. Lines of any
  // length are kept whole.
  void AppendLine(std::string line);

  // Appends the row "date;reading" for a collected day, the reading as
  // FormatValueText writes it.
  void AppendRow(std::string_view date_text, long double reading,
                 std::string_view decimal_separator);

  // True when |word| occurs as a whole word anywhere in the table's text,
  // letter case ignored. A word that begins and ends with a letter or
  // digit, such as a date text, is looked up in an index that the table
  // keeps from the first such lookup on, so that the lookups of a long
  // run do not each read the whole table.
  bool ContainsWord(std::string_view word) const;

  // Every line followed by CR LF, the last one too; "" for the empty table.
  std::string Text() const;

  // Replaces the lines by those of |text| (split at LF or CR LF), as when
  // the user edits the text area between runs.
  void SetText(std::string_view text);

  const std::vector<std::string>& lines() const { return lines_; }
  bool empty() const { return lines_.empty(); }

 private:
  // Adds the whole words of |line| that have the index's length.
  void IndexLine(std::string_view line) const;

  std::vector<std::string> lines_;
  // The lower-cased whole words of |index_length_| bytes that begin and
  // end with a word character; 0: no index.
  mutable std::size_t index_length_ = 0;
  mutable std::unordered_set<std::string> index_;
};

}  // namespace torvalin

#endif  // TORVALIN_TABLE_CSV_TABLE_H_
