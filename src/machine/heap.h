#pragma once
#include <cstddef>
#include <cstdint>

// The demo's heap: every buffer it keeps comes from here, and the whole heap is capped.
constexpr std::size_t HeapLimit = 400000;

// A zeroed block of the given size; runtime error 203 when the cap would be passed.
std::uint8_t* HeapAllocate(std::size_t bytes, const char* what);
void HeapRelease(std::uint8_t* block);
std::size_t HeapUsed();
// Gives back every block: the start of a new run in the same process.
void HeapReset();
