#include <windows.h>

#include "platform/stop_request.h"
#include "platform/win32_handle.h"

namespace torvalin {

namespace {

// The console calls its handler with nothing of ours: Windows leaves no
// other way to reach the waiting object than this one pointer.
HANDLE g_stop_event = nullptr;
HANDLE g_done_event = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (g_stop_event == nullptr) return FALSE;
  SetEvent(g_stop_event);
  // After the handler returns from a close, Windows ends the process; it
  // allows some five seconds, so the wait stays below that.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT ||
      event == CTRL_SHUTDOWN_EVENT) {
    WaitForSingleObject(g_done_event, 4500);
  }
  return TRUE;
}

}  // namespace

struct StopRequest::State {
  Win32Handle stop_event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  Win32Handle done_event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

StopRequest::StopRequest() : state_(std::make_unique<State>()) {
  g_stop_event = state_->stop_event.get();
  g_done_event = state_->done_event.get();
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopRequest::~StopRequest() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  g_stop_event = nullptr;
  g_done_event = nullptr;
}

bool StopRequest::WaitFor(std::chrono::milliseconds timeout) {
  return WaitForSingleObject(state_->stop_event.get(),
                             static_cast<DWORD>(timeout.count())) ==
         WAIT_OBJECT_0;
}

void StopRequest::Done() { SetEvent(state_->done_event.get()); }

}  // namespace torvalin
