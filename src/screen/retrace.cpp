/*
 * The retrace is the clock's next tick, so waiting for it paces frames.
 */
#include "screen/retrace.h"

#include "machine/clock.h"

void WaitRetrace() { AwaitNextTick(); }
