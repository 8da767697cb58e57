#include "machine/random.h"

namespace {

// PCG32 (XSH RR): small, fast and good enough for every effect here.
std::uint64_t state = 0x853c49e6748fea9bULL;
constexpr std::uint64_t increment = 0xda3e39cb94b95bdbULL;

std::uint32_t Next() {
  std::uint64_t old = state;
  state = old * 6364136223846793005ULL + increment;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

}  // namespace

void SeedRandom(std::uint64_t seed) {
  state = 0;
  Next();
  state += seed;
  Next();
}

int Random(int n) {
  // Lemire's multiply-and-reject keeps every value exactly equally likely.
  auto range = static_cast<std::uint32_t>(n);
  std::uint64_t m = std::uint64_t{Next()} * range;
  auto low = static_cast<std::uint32_t>(m);
  if (low < range) {
    std::uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      m = std::uint64_t{Next()} * range;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(m >> 32);
}

double RandomReal() { return Next() * (1.0 / 4294967296.0); }
