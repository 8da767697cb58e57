#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>

// The key buffer: 15 codes, filled by the host's key presses. A key without a character code
// puts 0 and then its scan code.
constexpr int KeyBufferSize = 15;

// Both first bring the clock up to date, so they latch the ticks that have passed, look at the
// host's events (and so fill the buffer) and can end the program on a close or a signal.
bool KeyWaiting();
// Reads one code; only called when a key is waiting.
std::uint8_t ReadKey();

// Puts one key's codes in the buffer, or nothing when they do not all fit; a key put goes in
// the run's record at the tick passed. Backends push at a latch, so that the tick is exact.
void KeyboardPush(std::span<const std::uint8_t> codes);
void KeyboardPush(std::initializer_list<std::uint8_t> codes);
void KeyboardReset();
