#pragma once
#include <chrono>
#include <functional>

#include "host/live/live_options.h"
#include "machine/backend.h"

class Handover;

// The pacing benchmark's own way into a live run, which the program never takes: stand-ins for a
// slow host, a call at the first frame shown, and the window's two requests.
struct LiveBench {
  // Each presentation and each full-screen switch takes this much longer.
  std::chrono::milliseconds presentDelay{0};
  std::chrono::milliseconds toggleDelay{0};
  // Called on the window's thread once the first frame is shown.
  std::function<void()> onFirstFrame;
};

// What the benchmark asks of the window, from any thread, as F11 and the close button do.
class LiveBenchRequests {
 public:
  explicit LiveBenchRequests(Handover& handover) : handover_(handover) {}
  void AskFullscreenToggle();
  void AskClose();

 private:
  Handover& handover_;
};

// RunLive (live_backend.h) with bench's stand-ins, and program given the requests.
int RunLiveBench(const LiveOptions& options, const LiveBench& bench,
                 const std::function<int(Backend&, LiveBenchRequests&)>& program);
