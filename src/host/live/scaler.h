#pragma once
#include <cstdint>
#include <vector>

// The arithmetic of the window's crisp scaling, apart from any window.

struct Box {
  int x;
  int y;
  int w;
  int h;
};

// The largest 4:3 rectangle inside w x h, centred.
Box Letterbox(int w, int h);

// Where output pixel i of n takes its colour from a source of size m enlarged by a whole factor
// k: source pixels a and b, mixed with weight w of 256 for b.
struct Tap {
  int a;
  int b;
  int w;
};
std::vector<Tap> Taps(int n, int m);

// Two 0x00RRGGBB colours mixed, w of 256 for q.
std::uint32_t Mix(std::uint32_t p, std::uint32_t q, int w);
