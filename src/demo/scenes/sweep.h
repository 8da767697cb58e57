#pragma once
#include "demo/scenes/picture_window.h"

// The sweep's vertical wave at sweep position v; flat for v < 1.
int WaveDy(int v);
// The picture's columns on WorkPage for the sweep frame FrameCounter.
void DrawSweepColumns();
