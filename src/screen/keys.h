#pragma once
#include <cstdint>

// 255 when no key was waiting at the last poll, else the code read by it.
extern std::uint8_t LastKey;
void PollKey();
// Reads and drops waiting keys until a poll gives 255.
void FlushKeys();
