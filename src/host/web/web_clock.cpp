/*
 * Derives both the clock and the wake times from one origin, which holds and stalls move forward.
 */
#include "host/web/web_clock.h"

#include <limits>

void WebClock::Start(double browserNow) {
  origin = browserNow;
  holds = 0;
}

std::int64_t WebClock::Now(double browserNow) const {
  return static_cast<std::int64_t>(((Held() ? heldSince : browserNow) - origin) * 1e6);
}

double WebClock::WakeTime(std::int64_t deadline) const {
  if (Held()) return std::numeric_limits<double>::infinity();
  return origin + static_cast<double>(deadline) / 1e6;
}

void WebClock::Woke(std::int64_t deadline, double browserNow) {
  if (Held()) return;
  double late = browserNow - WakeTime(deadline);
  // For a deadline due at 1000 ms, a wake at 1050 changes nothing; one at 1250 moves the origin by
  // 250, so the clock reads exactly the deadline.
  if (late > StallMilliseconds) origin += late;
}

bool WebClock::SetHold(Hold hold, bool on, double browserNow) {
  bool was = Held();
  holds = on ? holds | hold : holds & ~unsigned{hold};
  if (!was && Held()) heldSince = browserNow;
  if (was && !Held()) origin += browserNow - heldSince;
  return was != Held();
}
