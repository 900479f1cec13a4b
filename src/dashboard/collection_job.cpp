/*
 * Runs a collection on a background thread and lets other threads follow it through copies of its
 * state. Start launches Run, which adds a line for each day's outcome, and Progress sleeps on the
 * condition variable notified by every such change. One mutex guards the state and the stopping
 * flag; both callbacks are called without it.
 */
#include "dashboard/collection_job.h"

#include <exception>

#include "collection/day_outcome_text.h"
#include "platform/failure_text.h"
#include "table/csv_table.h"

namespace torvalin {

CollectionJob::CollectionJob(RunSettings settings, RunEnvironment environment,
                             std::function<void()> on_finished,
                             std::function<void()> on_progress)
    : settings_(std::move(settings)),
      environment_(std::move(environment)),
      on_finished_(std::move(on_finished)),
      on_progress_(std::move(on_progress)) {}

void CollectionJob::Changed() {
  if (on_progress_) on_progress_();
}

CollectionJob::~CollectionJob() { Stop(); }

bool CollectionJob::Start() {
  {
    std::lock_guard lock(mutex_);
    if (!Begin()) return false;
  }
  Changed();
  return true;
}

bool CollectionJob::Begin() {
  // Nothing clears the stopping flag, so after Stop no further run can begin.
  if (state_.running || stopping_) return false;
  // The last run's thread has ended its work; it only has to be joined.
  if (thread_.joinable()) thread_.join();
  // The new number tells a listener that line indexes start again at 0. The success time is not
  // reset, as it belongs to the last faultless run.
  ++state_.run;
  state_.lines.clear();
  state_.line_count = 0;
  state_.running = true;
  state_.outcome.clear();
  state_.failed_days = 0;
  thread_ = std::thread([this] { Run(); });
  changed_.notify_all();
  return true;
}

JobProgress CollectionJob::Progress(std::size_t seen,
                                    std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] {
    return state_.lines.size() > seen || !state_.running || stopping_;
  });
  JobProgress progress = state_;
  progress.lines.clear();
  if (seen < state_.lines.size()) {
    progress.lines.assign(state_.lines.begin() + static_cast<long>(seen),
                          state_.lines.end());
  }
  // The count comes from the vector because AddLine does not update the stored one.
  progress.line_count = state_.lines.size();
  return progress;
}

void CollectionJob::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  // Joined without the lock, since the run needs the mutex to see the flag and to add its lines.
  if (thread_.joinable()) thread_.join();
}

void CollectionJob::AddLine(std::string line) {
  {
    std::lock_guard lock(mutex_);
    state_.lines.push_back(std::move(line));
    changed_.notify_all();
  }
  Changed();
}

void CollectionJob::Run() {
  // The member is const, so the handlers are set on a copy. They refer to locals of this call,
  // which outlive the download.
  RunEnvironment environment = environment_;
  long long failed = 0;
  environment.on_day = [&](const DayOutcome& outcome) {
    if (outcome.kind == DayOutcome::Kind::kFailed) ++failed;
    AddLine(DayOutcomeText(outcome, environment.decimal_separator));
  };
  environment.on_wait = [&] { AddLine(WaitingForRunText(settings_.csv_file)); };
  environment.stop_requested = [this] {
    std::lock_guard lock(mutex_);
    return stopping_;
  };
  std::string outcome;
  bool faultless = false;
  try {
    CsvTable table;
    DownloadLogfiles(settings_, table, environment);
    outcome = failed == 0 ? "Collection finished."
                          : "Collection finished, " + std::to_string(failed) +
                                (failed == 1 ? " day" : " days") + " failed.";
    faultless = failed == 0;
  } catch (const std::exception& failure) {
    outcome = FailureText(failure);
  }
  // The figures are new before a listener hears that the run is done.
  if (on_finished_) on_finished_();
  {
    // All of the ending is set under one lock, so Progress cannot see a stopped run with an empty
    // outcome.
    std::lock_guard lock(mutex_);
    state_.running = false;
    state_.outcome = outcome;
    state_.failed_days = failed;
    if (faultless) {
      state_.success_time =
          std::chrono::duration_cast<std::chrono::seconds>(
              std::chrono::system_clock::now().time_since_epoch())
              .count();
    }
    changed_.notify_all();
  }
  Changed();
}

}  // namespace torvalin
