// "Collect now": one collection run at a time on a thread of its own, its
// day lines kept for the page and handed to every listener as they come.
#ifndef TORVALIN_DASHBOARD_COLLECTION_JOB_H_
#define TORVALIN_DASHBOARD_COLLECTION_JOB_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "collection/collection_run.h"

namespace torvalin {

// What a listener is given: the lines of the latest run from |seen| on,
// and whether that run has ended (with its outcome).
struct JobProgress {
  long long run = 0;  // 1 for the first run since the start, 0 for none
  std::vector<std::string> lines;  // from the asked index on
  std::size_t line_count = 0;      // of the whole run so far
  bool running = false;
  std::string outcome;  // once ended: "Collection finished" or the failure
  long long failed_days = 0;
  std::optional<long long> success_time;  // of the last run without fault
};

class CollectionJob {
 public:
  // |settings| and |environment| as `collect` resolves them; the job sets
  // on_day, on_wait and stop_requested itself. |on_finished| runs after
  // each run, on its thread; |on_progress| whenever Progress would tell
  // something new (a run begun, a line, a run ended), on any thread.
  CollectionJob(RunSettings settings, RunEnvironment environment,
                std::function<void()> on_finished = {},
                std::function<void()> on_progress = {});
  ~CollectionJob();  // asks a running run to stop and waits for it

  CollectionJob(const CollectionJob&) = delete;
  CollectionJob& operator=(const CollectionJob&) = delete;

  // Starts a run unless one is running; true when this call started it.
  bool Start();

  // The latest run's lines from index |seen| on, waiting up to |timeout|
  // for one when there is none yet and the run is still going.
  JobProgress Progress(std::size_t seen, std::chrono::milliseconds timeout);

  // The running run stops after its current file; waits until it has.
  void Stop();

 private:
  void Run();
  void AddLine(std::string line);
  void Changed();
  bool Begin();  // under the lock

  const RunSettings settings_;
  const RunEnvironment environment_;
  const std::function<void()> on_finished_;
  const std::function<void()> on_progress_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  JobProgress state_;  // lines hold the whole run
  std::thread thread_;
};

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_COLLECTION_JOB_H_
