#include "machine/timeline.h"

#include "machine/backend.h"
#include "machine/clock.h"

void Announce(std::string_view event) {
  CurrentBackend().Announce(TicksPassed(), ClockMilliseconds(), event);
}
