#include "os/stop.h"

#include <windows.h>

#include <atomic>

namespace {

constexpr int ControlCExit = static_cast<int>(0xC000013AU);  // STATUS_CONTROL_C_EXIT

void (*stopHandler)(int) = nullptr;
std::atomic<int> stopStatus{0};

// Runs on a thread of the system's. Ctrl+C and Ctrl+Break are handled once noted; for the
// console's closing (and the session's end) the system ends the process as soon as this
// returns, so it waits instead, while the program's exit path ends it.
BOOL WINAPI Handle(DWORD event) {
  stopStatus = ControlCExit;
  stopHandler(ControlCExit);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // The system gives it 5 s at most.
  Sleep(10'000);
  return TRUE;
}

}  // namespace

void InstallStopHandlers(void (*onStop)(int status)) {
  stopHandler = onStop;
  SetConsoleCtrlHandler(Handle, TRUE);
}

int StopStatus() { return stopStatus; }

void BlockStopRequests() {}

void TakeStopRequests() {}
