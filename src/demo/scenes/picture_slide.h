#pragma once
#include "demo/scenes/picture_window.h"

// How the picture sits in the window.
enum class Placing { UpsideDown, Upright };

// The slide's offset in its frame: 0 at frame 18, 3 columns more each frame after.
constexpr int SlideOffset(int frame) { return 3 * frame - 54; }
// WorkPage = BackPage plus the relief, moved offset columns left; what would land on the bar
// (columns 0..41) is not drawn.
void DrawRelief(int offset, Placing placing);
