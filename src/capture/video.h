#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "capture/options.h"

// Encodes the frames of ticks options.firstTick..lastFrame, with the music when there is some,
// into options.video. Returns 0, or 1 after saying what failed.
int EncodeVideo(const Options& options, std::int64_t lastFrame, bool withAudio);
