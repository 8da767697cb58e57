/*
 * Passes a mark to the current backend with the ticks passed and the clock's milliseconds.
 */
#include "machine/timeline.h"

#include "machine/backend.h"
#include "machine/clock.h"

void Announce(std::string_view mark) {
  CurrentBackend().Announce(TicksPassed(), ClockMilliseconds(), mark);
}
