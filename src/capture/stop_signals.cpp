#include "capture/stop_signals.h"

#include <csignal>

namespace {

constexpr int Watched[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[sizeof Watched / sizeof Watched[0]];
volatile std::sig_atomic_t stopSignal = 0;

void Handle(int signal, siginfo_t* info, void* context) {
  stopSignal = signal;
  for (std::size_t i = 0; i < sizeof Watched / sizeof Watched[0]; ++i) {
    if (Watched[i] != signal) continue;
    if (previous[i].sa_flags & SA_SIGINFO) {
      previous[i].sa_sigaction(signal, info, context);
    } else if (previous[i].sa_handler != SIG_DFL) {
      previous[i].sa_handler(signal);
    }
  }
}

}  // namespace

void WatchStopSignals() {
  for (std::size_t i = 0; i < sizeof Watched / sizeof Watched[0]; ++i) {
    sigaction(Watched[i], nullptr, &previous[i]);
    if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action = previous[i];
    action.sa_sigaction = Handle;
    action.sa_flags = (previous[i].sa_flags | SA_SIGINFO) & ~SA_RESETHAND;
    sigaction(Watched[i], &action, nullptr);
  }
}

int StopSignal() { return stopSignal; }
