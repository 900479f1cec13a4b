// The CSV file that holds the CSV table between runs: its lines in
// UTF-8 without byte-order mark, each ended by CR LF.
#ifndef TORVALIN_TABLE_CSV_FILE_H_
#define TORVALIN_TABLE_CSV_FILE_H_

#include <string>

#include "platform/file_system.h"
#include "table/csv_table.h"

namespace torvalin {

// The line a table starts with when there is no CSV file yet.
inline constexpr char kCsvHeader[] = "Date;Value";

// Appends the lines of the CSV file at |file_name| to |table|, or the
// header line alone when no file is there (a folder counts as no file).
// Read by kUserFileRules: a Ctrl-Z is an ordinary byte here, not the end
// of the file, and a file of CRs without LF has its lines ended by them.
// Never creates the file. Throws EInOutError when the file cannot be
// read or is beyond the bounds; the lines read before stay in |table|.
void LoadCSV(CsvTable& table, const std::string& file_name);

// The path checks SaveCSV makes first: throws the EPathError of the first
// one |path| fails, as SaveCSV would.
void CheckCsvPath(const std::string& path);

// Replaces the content of the CSV file at |file_name| with the table's
// text. The path is checked first; a refused path throws EPathError ("The
// specified path is too long", "Invalid characters in path", "The
// specified path was not found"; on Windows also "The path format is not
// supported"). Then throws EFCreateError "Cannot create file "<full
// path>". <cause>" or EWriteError "Stream write error". Whatever fails,
// the file keeps its old content. Creates no folder.
void SaveCSV(const CsvTable& table, const std::string& file_name);

// The same with the bytes written by |writer|, so tests can make the write
// fail.
void SaveCSV(const CsvTable& table, const std::string& file_name,
             const BytesWriter& writer);

}  // namespace torvalin

#endif  // TORVALIN_TABLE_CSV_FILE_H_
