#include "machine/signals.h"

#include <csignal>

#include "machine/backend.h"

namespace {

void Handle(int signal) { NoteSignal(signal); }

}  // namespace

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = Handle;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a sleep is cut short and the clock sees the signal
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}
