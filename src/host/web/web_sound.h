#pragma once
#include <cstdint>
#include <optional>

#include "machine/backend.h"

// The music through Web Audio: mixed in step with the display clock, a little ahead of it, and
// each piece scheduled at its exact place in the stream, sample 0 heard a short delay after the
// clock's origin (the picture is shown that much later too). The page's context runs at the
// mix's own rate; the browser resamples it for the device.

// Starts pulling source, when the page has a sound context (not without the viewer's click).
void StartWebSound(int rate, SoundSource source);
// Mixes what plays up to shortly after clock nanoseconds of the display clock, whose 0 is at
// origin milliseconds of the browser's time.
void FeedWebSound(std::int64_t clock, double origin);
// The display clock's nanoseconds whose sound is heard at browser time at (milliseconds); none
// without sound.
std::optional<std::int64_t> HeardWebSound(double at);
void StopWebSound();
