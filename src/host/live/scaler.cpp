#include "host/live/scaler.h"

#include <algorithm>

Box Letterbox(int w, int h) {
  Box r{0, 0, w, h};
  if (w * 3 > h * 4) {
    r.w = h * 4 / 3;
    r.x = (w - r.w) / 2;
  } else {
    r.h = w * 3 / 4;
    r.y = (h - r.h) / 2;
  }
  return r;
}

std::vector<Tap> Taps(int n, int m) {
  int k = std::max(1, n / m);
  int big = m * k;
  std::vector<Tap> taps(n);
  for (int i = 0; i < n; ++i) {
    // Centre of output pixel i in the enlarged image's coordinates, in 1/256 steps.
    long q = ((2L * i + 1) * big * 256) / (2L * n) - 128;
    q = std::clamp(q, 0L, (big - 1) * 256L);
    int i0 = static_cast<int>(q / 256);
    int i1 = std::min(i0 + 1, big - 1);
    taps[i] = {i0 / k, i1 / k, static_cast<int>(q % 256)};
    if (taps[i].a == taps[i].b) taps[i].w = 0;
  }
  return taps;
}

std::uint32_t Mix(std::uint32_t p, std::uint32_t q, int w) {
  if (w == 0) return p;
  std::uint32_t rb = ((p & 0xff00ff) * (256 - w) + (q & 0xff00ff) * w) >> 8;
  std::uint32_t g = ((p & 0x00ff00) * (256 - w) + (q & 0x00ff00) * w) >> 8;
  return (rb & 0xff00ff) | (g & 0x00ff00);
}
