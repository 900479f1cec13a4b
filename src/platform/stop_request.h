// The user's request to end a program that runs until told: Ctrl+C or
// SIGTERM on Linux; Ctrl+C, Ctrl+Break or the console window closing on
// Windows.
#ifndef TORVALIN_PLATFORM_STOP_REQUEST_H_
#define TORVALIN_PLATFORM_STOP_REQUEST_H_

#include <chrono>
#include <memory>

namespace torvalin {

class StopRequest {
 public:
  // From now on the requests are held for WaitFor instead of ending the
  // process. On Linux this masks SIGINT and SIGTERM for the calling thread
  // and every thread it starts later: make it before starting any.
  StopRequest();
  ~StopRequest();  // the requests end the process again

  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;

  // True once a stop has been requested, waiting up to |timeout| for one.
  bool WaitFor(std::chrono::milliseconds timeout);

  // Says the program has finished what it had to end: a console that is
  // closing waits for this (as long as Windows lets it) before the process
  // is ended.
  void Done();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_STOP_REQUEST_H_
