/*
 * Keeps SIGINT and SIGTERM blocked and pending, and collects them synchronously in WaitFor, so no
 * signal handler runs.
 */
#include <signal.h>

#include <cerrno>
#include <ctime>

#include "platform/stop_request.h"

namespace torvalin {

struct StopRequest::State {
  sigset_t stop_signals;
  sigset_t previous_mask;
  // Remembers the stop, because sigtimedwait() consumes the signal it returns.
  bool requested = false;
};

StopRequest::StopRequest() : state_(std::make_unique<State>()) {
  sigemptyset(&state_->stop_signals);
  sigaddset(&state_->stop_signals, SIGINT);
  sigaddset(&state_->stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &state_->stop_signals, &state_->previous_mask);
}

// Masks belong to threads, so this must run on the constructing thread.
StopRequest::~StopRequest() {
  pthread_sigmask(SIG_SETMASK, &state_->previous_mask, nullptr);
}

bool StopRequest::WaitFor(std::chrono::milliseconds timeout) {
  if (state_->requested) return true;
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(timeout);
  timespec wait{};
  wait.tv_sec = static_cast<std::time_t>(seconds.count());
  // The part below a second: 1500 ms gives tv_sec 1 and tv_nsec 500,000,000.
  wait.tv_nsec =
      static_cast<long>(std::chrono::nanoseconds(timeout - seconds).count());
  const int signal = sigtimedwait(&state_->stop_signals, nullptr, &wait);
  if (signal == SIGINT || signal == SIGTERM) state_->requested = true;
  return state_->requested;
}

void StopRequest::Done() {}

}  // namespace torvalin
