#include "machine/signals.h"

#include <csignal>
#include <initializer_list>

#include "machine/clock.h"

namespace {

void Handle(int signal) { NoteSignal(signal); }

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

void InstallSignalHandlers() {
  // No restart: a sleep is cut short and the clock sees the signal.
  for (int signal : EndingSignals) Install(signal, Handle, 0);
  Install(SIGPIPE, IgnoreBrokenPipe, SA_RESTART);
}
