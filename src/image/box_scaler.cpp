#include "image/box_scaler.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>

PictureArea PictureAreaIn(int width, int height) {
  auto even = [](int n) { return n - n % 2; };
  // Wider than 4:3: bars left and right; taller: above and below.
  if (std::int64_t{width} * 3 >= std::int64_t{height} * 4) {
    int w = even(static_cast<int>(std::int64_t{height} * 4 / 3));
    return {even((width - w) / 2), 0, w, height};
  }
  int h = even(static_cast<int>(std::int64_t{width} * 3 / 4));
  return {0, even((height - h) / 2), width, h};
}

BoxScaler::BoxScaler(int sourceWidth, int sourceHeight, int width, int height)
    : sourceWidth_(sourceWidth),
      width_(width),
      height_(height),
      area_(PictureAreaIn(width, height)),
      across_(BoxTaps(sourceWidth, area_.width)),
      down_(BoxTaps(sourceHeight, area_.height)),
      heldRows_(*std::max_element(down_.count.begin(), down_.count.end())),
      acrossMean_(across_.span),
      mean_(across_.span * down_.span) {}

// sum / whole rounded is (sum + half) / whole, halves up (an odd whole has none). For sums
// below 2^bits, the reciprocal rounded up and shifted by bits plus the whole's own bits gives
// that quotient exactly; the product fits in 64 bits.
BoxScaler::Divisor::Divisor(std::uint32_t whole) : half(whole / 2) {
  int bits = std::bit_width(255 * whole + half);
  shift = bits + std::bit_width(whole - 1);
  reciprocal = ((std::uint64_t{1} << shift) + whole - 1) / whole;
  narrow = (255 * whole + half) * reciprocal <= UINT32_MAX;
}

void BoxScaler::Divide(const std::uint32_t* sums, std::uint8_t* target, std::size_t count) const {
  if (!mean_.narrow) {
    for (std::size_t v = 0; v < count; ++v) target[v] = mean_(sums[v]);
    return;
  }
  auto half = mean_.half, reciprocal = static_cast<std::uint32_t>(mean_.reciprocal);
  for (std::size_t v = 0; v < count; ++v) {
    target[v] = static_cast<std::uint8_t>(((sums[v] + half) * reciprocal) >> mean_.shift);
  }
}

// Output i spans [i x span, (i + 1) x span) and source pixel j spans [j x step, (j + 1) x step),
// in units of a source pixel over step: the smallest whole units in which both sizes are whole.
BoxScaler::Taps BoxScaler::BoxTaps(int source, int size) {
  Taps taps;
  long common = std::gcd(source, size);
  long span = source / common, step = size / common;
  taps.span = static_cast<std::uint32_t>(span);
  for (int i = 0; i < size; ++i) {
    long low = i * span;
    long high = low + span;
    int first = static_cast<int>(low / step);
    int last = static_cast<int>((high - 1) / step);
    taps.first.push_back(first);
    taps.count.push_back(last - first + 1);
    taps.offset.push_back(static_cast<int>(taps.weights.size()));
    for (long j = first; j <= last; ++j) {
      long covered = std::min(high, (j + 1) * step) - std::max(low, j * step);
      taps.weights.push_back(static_cast<std::uint32_t>(covered));
    }
  }
  return taps;
}

void BoxScaler::ScaleAcross(const std::uint8_t* row, std::uint32_t* sums,
                            std::uint8_t* levels) const {
  for (int x = 0; x < area_.width; ++x) {
    const std::uint8_t* p = row + across_.first[x] * 3;
    if (across_.count[x] == 1) {
      for (int c = 0; c < 3; ++c) {
        sums[3 * x + c] = p[c] * across_.span;
        levels[3 * x + c] = p[c];
      }
      continue;
    }
    const std::uint32_t* w = &across_.weights[across_.offset[x]];
    for (int c = 0; c < 3; ++c) {
      std::uint32_t sum = 0;
      for (int k = 0; k < across_.count[x]; ++k) sum += w[k] * p[3 * k + c];
      sums[3 * x + c] = sum;
      levels[3 * x + c] = acrossMean_(sum);
    }
  }
}

void BoxScaler::Scale(const std::uint8_t* rgb, std::uint8_t* out) const {
  ScaleRoom room;
  ScaleRows(rgb, 0, height_, out, room);
}

void BoxScaler::ScaleRows(const std::uint8_t* rgb, int first, int count, std::uint8_t* out,
                          ScaleRoom& room) const {
  // Each source row is scaled across once, as the rows below first need it, into a ring that
  // holds as many as one output row covers; then down. An output row within one source row is
  // that row's means across.
  std::size_t rowValues = static_cast<std::size_t>(area_.width) * 3;
  std::size_t frameRowBytes = static_cast<std::size_t>(width_) * 3;
  std::size_t left = static_cast<std::size_t>(area_.x) * 3;
  room.sums.resize(static_cast<std::size_t>(heldRows_) * rowValues);
  room.levels.resize(static_cast<std::size_t>(heldRows_) * rowValues);
  if (first == 0) room.next = 0;
  auto ring = [&](int row) { return (row % heldRows_) * rowValues; };
  for (int y = first; y < first + count; ++y, out += frameRowBytes) {
    // The bars: whole rows above and below the picture, and the ends of the rows beside it.
    int row = y - area_.y;
    if (row < 0 || row >= area_.height) {
      std::memset(out, 0, frameRowBytes);
      continue;
    }
    std::memset(out, 0, left);
    std::memset(out + left + rowValues, 0, frameRowBytes - left - rowValues);
    int top = down_.first[row];
    int taps = down_.count[row];
    // Where no output pixel spans two source pixels across, a row's means are its sums.
    bool whole = across_.span == 1;
    for (; room.next < top + taps; ++room.next) {
      const std::uint8_t* source = rgb + static_cast<std::size_t>(room.next) * sourceWidth_ * 3;
      std::uint8_t* levels = &room.levels[ring(room.next)];
      if (whole) {
        for (int x = 0; x < area_.width; ++x)
          std::memcpy(levels + 3 * x, source + across_.first[x] * 3, 3);
      } else {
        ScaleAcross(source, &room.sums[ring(room.next)], levels);
      }
    }
    std::uint8_t* target = out + left;
    if (taps == 1) {
      std::memcpy(target, &room.levels[ring(top)], rowValues);
      continue;
    }
    const std::uint32_t* w = &down_.weights[down_.offset[row]];
    room.down.resize(rowValues);
    std::uint32_t* sum = room.down.data();
    if (whole) {
      const std::uint8_t* a = &room.levels[ring(top)];
      const std::uint8_t* b = &room.levels[ring(top + 1)];
      for (std::size_t v = 0; v < rowValues; ++v) sum[v] = w[0] * a[v] + w[1] * b[v];
      for (int k = 2; k < taps; ++k) {
        const std::uint8_t* more = &room.levels[ring(top + k)];
        for (std::size_t v = 0; v < rowValues; ++v) sum[v] += w[k] * more[v];
      }
    } else {
      const std::uint32_t* a = &room.sums[ring(top)];
      const std::uint32_t* b = &room.sums[ring(top + 1)];
      // The common row of an enlargement, two source rows, in one pass.
      if (taps == 2 && mean_.narrow) {
        std::uint32_t w0 = w[0], w1 = w[1], half = mean_.half;
        auto reciprocal = static_cast<std::uint32_t>(mean_.reciprocal);
        int shift = mean_.shift;
        for (std::size_t v = 0; v < rowValues; ++v) {
          target[v] =
              static_cast<std::uint8_t>(((w0 * a[v] + w1 * b[v] + half) * reciprocal) >> shift);
        }
        continue;
      }
      for (std::size_t v = 0; v < rowValues; ++v) sum[v] = w[0] * a[v] + w[1] * b[v];
      for (int k = 2; k < taps; ++k) {
        const std::uint32_t* more = &room.sums[ring(top + k)];
        for (std::size_t v = 0; v < rowValues; ++v) sum[v] += w[k] * more[v];
      }
    }
    Divide(sum, target, rowValues);
  }
}
