/*
 * Puts one handler in front of those already installed for the ending signals: it records the
 * signal for StopSignal, then calls the earlier handler saved in previous.
 */
#include "capture/stop_signals.h"

#include <csignal>

#include "machine/signals.h"

namespace {

std::array<struct sigaction, EndingSignals.size()> previous;
volatile std::sig_atomic_t stopSignal = 0;

void Handle(int signal, siginfo_t* info, void* context) {
  stopSignal = signal;
  for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
    if (EndingSignals[i] != signal) continue;
    if (previous[i].sa_flags & SA_SIGINFO) {
      previous[i].sa_sigaction(signal, info, context);
    } else if (previous[i].sa_handler != SIG_DFL) {
      previous[i].sa_handler(signal);
    }
  }
}

}  // namespace

void WatchStopSignals() {
  for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
    // Saved before Handle is installed, since Handle reads it as soon as a signal comes.
    sigaction(EndingSignals[i], nullptr, &previous[i]);
    if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action = previous[i];
    action.sa_sigaction = Handle;
    // SA_SIGINFO selects the three-argument handler; without SA_RESETHAND, Handle stays installed
    // after the first signal.
    action.sa_flags = (previous[i].sa_flags | SA_SIGINFO) & ~SA_RESETHAND;
    sigaction(EndingSignals[i], &action, nullptr);
  }
}

int StopSignal() { return stopSignal; }
