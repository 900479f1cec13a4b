// The report's figures for every request, computed from the files once and
// again only when the CSV file, the ledger, the temperatures or the
// events change (their FileStamp: a rewrite to the same size with the old
// modification time counts), or a new day begins. Each
// computation makes a new immutable snapshot that replaces the old one whole,
// so an answer is made of one snapshot's figures, never half of each.
#ifndef TORVALIN_DASHBOARD_REPORT_CACHE_H_
#define TORVALIN_DASHBOARD_REPORT_CACHE_H_

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dashboard/overview.h"
#include "platform/file_system.h"
#include "platform/local_clock.h"
#include "readings/readings.h"
#include "report/report_inputs.h"
#include "report/use_report.h"
#include "text/language_forms.h"

namespace torvalin {

// What the figures are made of.
struct ReportSource {
  ReportFiles files;
  // The settings' factor, price, billing start and heating limit.
  ReportOptions options;
  std::string decimal_separator = ".";
  // [SERVE] Language: the one language the page is made in; none: each
  // of them, for the browser to choose.
  std::optional<Language> language;
  LocalClock clock = SystemLocalClock;
  // [COLLECT] StaleAfter: the banner's days without a good value.
  std::optional<long long> stale_after;
  // The page's forms carry it; the marks of a reading come only with it
  // and an events file to write.
  std::string csrf_token;
};

// Of the csv, tariffs, temperatures and events files.
using FileStamps = std::array<FileStamp, 4>;

struct FiguresSnapshot {
  FileStamps stamps;
  Day today;            // the figures' "today": the days since, the banner
  std::string failure;  // why the files could not be read; empty: they were
  std::vector<Reading> readings;
  ReportOptions options;  // with the ledger and temperatures
  std::optional<double> use_total;
  std::optional<Reading> last_reading;
  // The figures part of the page for each language and tab
  // (RenderFigures).
  std::array<std::array<std::string, kTabs.size()>, kLanguages.size()>
      figures_html;
  // What they were made of, for a page that asks for other days.
  Overview overview;
  std::string subtitle;
  // The token of the mark's forms; empty: no events file to write to.
  std::string marks_token;
};

class ReportCache {
 public:
  explicit ReportCache(ReportSource source);

  // The snapshot of the files as they are now: the last one while they
  // are unchanged, else a new one; while another caller computes the new
  // one, the last one.
  std::shared_ptr<const FiguresSnapshot> Current();

  // The same, but never the last one of files that have changed since:
  // waits for the one being computed.
  std::shared_ptr<const FiguresSnapshot> Fresh();

  // How many snapshots have been computed (the first included).
  long long computations() const;

 private:
  std::shared_ptr<const FiguresSnapshot> Snapshot(bool wait_for_fresh);
  FileStamps Stamps() const;
  std::shared_ptr<const FiguresSnapshot> Compute(const FileStamps& stamps,
                                                 Day today) const;

  const ReportSource source_;
  mutable std::mutex mutex_;  // guards current_ and computations_
  std::mutex computing_;      // held by the one computing a snapshot
  std::shared_ptr<const FiguresSnapshot> current_;
  long long computations_ = 0;
};

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_REPORT_CACHE_H_
