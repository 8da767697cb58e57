#pragma once
#include <cstdint>

#include "machine/backend.h"

// The music through Web Audio: mixed in step with the display clock, a little ahead of it, and
// each piece scheduled at its exact place in the stream. The page's context runs at the mix's
// own rate; the browser resamples it for the device.

// Starts pulling source, when the page has a sound context (not without the viewer's click).
void StartWebSound(int rate, SoundSource source);
// Mixes what plays up to shortly after clock nanoseconds of the display clock.
void FeedWebSound(std::int64_t clock);
void StopWebSound();
