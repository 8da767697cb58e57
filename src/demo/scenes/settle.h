#pragma once
#include "demo/scenes/picture_window.h"

// One settle frame over the window: each BackPage pixel a step nearer 40, and WorkPage the
// relief on it.
void SettleWindow();

// A true colour component c at step k (0..63) of the fade through grey to the negative.
constexpr int NegativeComponent(int c, int k) { return c + (32 - c) * k / 32; }
