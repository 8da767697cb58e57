#pragma once
#include <cstdint>

// The values the scenes hand on to each other.
extern std::int16_t FrameCounter;
extern std::int16_t WalkerX;
extern std::int16_t WalkerY;
extern int WalkerFrame;  // 0..35

// Once per frame: waits for the retrace, then reads one waiting key; Esc ends the demo.
void FrameTick();

// Builds the tables, plays the scenes in order and ends in the end screen.
[[noreturn]] void RunDemo();
