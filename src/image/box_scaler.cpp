#include "image/box_scaler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
      heldRows_(*std::max_element(down_.count.begin(), down_.count.end())) {}

// In units of 1/size of a source pixel, output i spans [i x source, (i + 1) x source) and
// source pixel j spans [j x size, (j + 1) x size). The weights are rounded to 256ths that still
// add up to 256, the last tap taking what is left.
BoxScaler::Taps BoxScaler::BoxTaps(int source, int size) {
  Taps taps;
  for (int i = 0; i < size; ++i) {
    long low = static_cast<long>(i) * source;
    long high = low + source;
    int first = static_cast<int>(low / size);
    int last = static_cast<int>((high - 1) / size);
    taps.first.push_back(first);
    taps.count.push_back(last - first + 1);
    taps.offset.push_back(static_cast<int>(taps.weights.size()));
    std::uint32_t given = 0;
    for (int j = first; j <= last; ++j) {
      long covered = std::min(high, static_cast<long>(j + 1) * size) -
                     std::max(low, static_cast<long>(j) * size);
      auto weight = static_cast<std::uint32_t>((covered * 256 + source / 2) / source);
      if (j == last) weight = 256 - given;
      taps.weights.push_back(weight);
      given += weight;
    }
  }
  return taps;
}

void BoxScaler::ScaleAcross(const std::uint8_t* row, std::uint8_t* target) const {
  for (int x = 0; x < area_.width; ++x) {
    const std::uint8_t* p = row + across_.first[x] * 3;
    const std::uint32_t* w = &across_.weights[across_.offset[x]];
    if (across_.count[x] == 1) {
      target[3 * x] = p[0];
      target[3 * x + 1] = p[1];
      target[3 * x + 2] = p[2];
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      std::uint32_t sum = 128;
      for (int k = 0; k < across_.count[x]; ++k) sum += w[k] * p[3 * k + c];
      target[3 * x + c] = static_cast<std::uint8_t>(sum >> 8);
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
  // holds as many as one output row covers; then down. A single tap of 256 copies.
  std::size_t rowBytes = static_cast<std::size_t>(area_.width) * 3;
  std::size_t frameRowBytes = static_cast<std::size_t>(width_) * 3;
  std::size_t left = static_cast<std::size_t>(area_.x) * 3;
  room.rows.resize(static_cast<std::size_t>(heldRows_) * rowBytes);
  room.taps.resize(static_cast<std::size_t>(heldRows_));
  if (first == 0) room.next = 0;
  auto held = [&](int row) { return room.rows.data() + (row % heldRows_) * rowBytes; };
  for (int y = first; y < first + count; ++y, out += frameRowBytes) {
    // The bars: whole rows above and below the picture, and the ends of the rows beside it.
    int row = y - area_.y;
    if (row < 0 || row >= area_.height) {
      std::memset(out, 0, frameRowBytes);
      continue;
    }
    std::memset(out, 0, left);
    std::memset(out + left + rowBytes, 0, frameRowBytes - left - rowBytes);
    int top = down_.first[row];
    int taps = down_.count[row];
    for (; room.next < top + taps; ++room.next) {
      ScaleAcross(rgb + static_cast<std::size_t>(room.next) * sourceWidth_ * 3, held(room.next));
    }
    std::uint8_t* target = out + left;
    if (taps == 1) {
      std::memcpy(target, held(top), rowBytes);
      continue;
    }
    const std::uint32_t* w = &down_.weights[down_.offset[row]];
    const std::uint8_t** source = room.taps.data();
    for (int k = 0; k < taps; ++k) source[k] = held(top + k);
    for (std::size_t v = 0; v < rowBytes; ++v) {
      std::uint32_t sum = 128;
      for (int k = 0; k < taps; ++k) sum += w[k] * source[k][v];
      target[v] = static_cast<std::uint8_t>(sum >> 8);
    }
  }
}
