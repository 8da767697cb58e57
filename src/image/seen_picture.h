#pragma once
#include <cstdint>
#include <vector>

#include "machine/backend.h"

// A tick's picture as a viewer sees it: the graphics screen in its palette's colours, or the text
// screen with the tick's cursor, scaled to width x height by the box filter that the capture
// tool's --size uses, 4:3 between black bars. RGB, 3 bytes a pixel.
std::vector<std::uint8_t> SeenPicture(const LatchedFrame& frame, int width, int height);
