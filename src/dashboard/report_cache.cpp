/*
 * Keeps the dashboard's rendered figures in memory and works them out again once a report file's
 * stamp or the day has changed. Both getters go through Snapshot, which compares the stored
 * snapshot with new stamps and calls Compute on a mismatch. computing_ lets one thread compute at
 * a time, while mutex_ guards current_ and the counter and is held only briefly. Callers share a
 * const snapshot, so one they hold outlives its replacement.
 */
#include "dashboard/report_cache.h"

#include <exception>

#include "dashboard/page_renderer.h"
#include "platform/failure_text.h"
#include "platform/file_system.h"

namespace torvalin {

ReportCache::ReportCache(ReportSource source) : source_(std::move(source)) {}

FileStamps ReportCache::Stamps() const {
  const ReportFiles& files = source_.files;
  const auto stamp_of = [](const std::string& file) {
    // A file that is not configured gets the default stamp, without a look at the file system.
    return file.empty() ? FileStamp{} : StampOfFile(file);
  };
  return {StampOfFile(files.csv_file), stamp_of(files.tariffs_file),
          stamp_of(files.temperatures_file), stamp_of(files.events_file)};
}

std::shared_ptr<const FiguresSnapshot> ReportCache::Current() {
  return Snapshot(/*wait_for_fresh=*/false);
}

std::shared_ptr<const FiguresSnapshot> ReportCache::Fresh() {
  return Snapshot(/*wait_for_fresh=*/true);
}

std::shared_ptr<const FiguresSnapshot> ReportCache::Snapshot(
    bool wait_for_fresh) {
  // Taken before the files are read, so a change during the computation shows as a mismatch on the
  // next call.
  const FileStamps stamps = Stamps();
  const Day today = source_.clock().day;
  const auto holds = [&](const std::shared_ptr<const FiguresSnapshot>& s) {
    return s && s->stamps == stamps && s->today == today;
  };
  {
    std::lock_guard lock(mutex_);
    if (holds(current_)) return current_;
  }
  // One computes; the others go on with the old figures meanwhile, or,
  // when there are none yet, wait for the first.
  std::unique_lock computing(computing_, std::try_to_lock);
  if (!computing.owns_lock()) {
    if (!wait_for_fresh) {
      std::lock_guard lock(mutex_);
      if (current_) return current_;
    }
    computing.lock();
  }
  {
    // Whoever held computing_ may have stored these very figures: of two first callers, the second
    // finds them here and computations_ rises by 1, not 2.
    std::lock_guard lock(mutex_);
    if (holds(current_)) return current_;
  }
  std::shared_ptr<const FiguresSnapshot> fresh = Compute(stamps, today);
  std::lock_guard lock(mutex_);
  current_ = fresh;
  ++computations_;
  return current_;
}

long long ReportCache::computations() const {
  std::lock_guard lock(mutex_);
  return computations_;
}

std::shared_ptr<const FiguresSnapshot> ReportCache::Compute(
    const FileStamps& stamps, Day today) const {
  auto snapshot = std::make_shared<FiguresSnapshot>();
  snapshot->stamps = stamps;
  snapshot->today = today;
  snapshot->options = source_.options;
  try {
    snapshot->readings = LoadReportInputs(source_.files, snapshot->options);
    snapshot->overview = BuildOverview(snapshot->readings, snapshot->options,
                                       today, source_.stale_after);
    const Overview& overview = snapshot->overview;
    snapshot->subtitle = ExtractFileName(source_.files.csv_file);
    const std::string& subtitle = snapshot->subtitle;
    // Without an events file the token stays empty, and the page leaves out the forms that mark or
    // remove events.
    if (!source_.files.events_file.empty()) {
      snapshot->marks_token = source_.csrf_token;
    }
    const std::string& marks_token = snapshot->marks_token;
    for (const Language language : kLanguages) {
      if (source_.language && *source_.language != language) continue;
      for (std::size_t i = 0; i < kTabs.size(); ++i) {
        snapshot->figures_html[static_cast<std::size_t>(language)][i] =
            RenderFigures(overview, kTabs[i], subtitle, language, marks_token);
      }
    }
    snapshot->last_reading = overview.last_reading;
    // One report by year over the readings, without comparison or forecast, gives the total use.
    if (!snapshot->readings.empty()) {
      ReportOptions whole = snapshot->options;
      whole.by = PeriodKind::kYear;
      whole.compare = false;
      whole.forecast = false;
      snapshot->use_total = BuildReport(snapshot->readings, whole).total.use;
    }
  } catch (const std::exception& failure) {
    snapshot->failure = FailureText(failure);
    snapshot->readings.clear();
    for (const Language language : kLanguages) {
      for (std::size_t i = 0; i < kTabs.size(); ++i) {
        snapshot->figures_html[static_cast<std::size_t>(language)][i] =
            RenderFailure(kTabs[i], snapshot->failure, language);
      }
    }
  }
  return snapshot;
}

}  // namespace torvalin
