#pragma once
#include <cstdint>

// The one generator every random choice of the demo draws from.
void SeedRandom(std::uint64_t seed);
// A uniformly drawn integer 0..n-1 (n >= 1).
int Random(int n);
// A uniformly drawn real in [0, 1).
double RandomReal();
