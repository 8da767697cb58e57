#pragma once
#include <cstdint>
#include <span>

// The mixer behind the player, for those that pull it directly (tests, benchmarks): the samples
// per second of what plays (0 when nothing does), and the next samples, false when nothing plays.
int PlaybackRate();
bool MixPlayback(std::span<std::int16_t> out);
