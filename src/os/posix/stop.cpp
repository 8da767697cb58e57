#include "os/stop.h"

#include <pthread.h>

#include <csignal>

#include "os/posix/signals.h"

namespace {

void (*stopHandler)(int) = nullptr;
volatile std::sig_atomic_t stopStatus = 0;

void Handle(int signal) {
  stopStatus = 128 + signal;
  stopHandler(128 + signal);
}

// A write to a closed pipe then fails with EPIPE like any other write error. A handler, not
// SIG_IGN, so that programs started from here get the default back.
void IgnoreBrokenPipe(int) {}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  if (current.sa_handler == SIG_IGN) return;  // as nohup and background jobs want it
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallStopHandlers(void (*onStop)(int status)) {
  stopHandler = onStop;
  // No restart: a sleep is cut short and the clock sees the request.
  for (int signal : EndingSignals) Install(signal, Handle, 0);
  Install(SIGPIPE, IgnoreBrokenPipe, SA_RESTART);
}

int StopStatus() { return stopStatus; }

namespace {

sigset_t EndingSet() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : EndingSignals) sigaddset(&ending, signal);
  return ending;
}

}  // namespace

void BlockStopRequests() {
  sigset_t ending = EndingSet();
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
}

void TakeStopRequests() {
  sigset_t ending = EndingSet();
  pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
}
