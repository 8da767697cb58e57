#include "host/live/scaler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Blend over a whole row, channel by channel in 16 bits (each product stays under 65536), in a
// form the compiler vectorises.
void BlendRow(const std::uint32_t* a, const std::uint32_t* b, int w, std::uint32_t* out, int n) {
  const auto* __restrict p = reinterpret_cast<const std::uint8_t*>(a);
  const auto* __restrict q = reinterpret_cast<const std::uint8_t*>(b);
  auto* __restrict o = reinterpret_cast<std::uint8_t*>(out);
  const auto wp = static_cast<std::uint16_t>(256 - w);
  const auto wq = static_cast<std::uint16_t>(w);
  for (int i = 0; i < 4 * n; ++i) {
    // The weights add up to 256, so the sum is at most 255 * 256 = 65280 and fits 16 bits too.
    // With w = 64, 200 and 100 give (38400 + 6400) >> 8 = 175.
    o[i] = static_cast<std::uint8_t>((std::uint16_t(p[i] * wp) + std::uint16_t(q[i] * wq)) >> 8);
  }
}

// A row into the window's memory, which the display server reads next, not this program:
// stores that bypass the cache take half the time of a copy.
void StreamRow(std::uint32_t* out, const std::uint32_t* in, int n) {
#if defined(__SSE2__)
  int x = 0;
  // The streaming store needs a 16-byte aligned address, so single pixels go first until out + x
  // is aligned; the source may lie anywhere.
  for (; x < n && reinterpret_cast<std::uintptr_t>(out + x) % 16 != 0; ++x) out[x] = in[x];
  for (; x + 4 <= n; x += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), v);
  }
  for (; x < n; ++x) out[x] = in[x];
#else
  std::memcpy(out, in, n * 4);
#endif
}

// Each of n pixels k times over, streamed as above.
void StreamRepeated(std::uint32_t* out, const std::uint32_t* in, int n, int k,
                    [[maybe_unused]] std::uint32_t* scratch) {
#if defined(__SSE2__)
  if (k == 4 && reinterpret_cast<std::uintptr_t>(out) % 16 == 0) {
    int x = 0;
    for (; x + 4 <= n; x += 4) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
      auto* o = reinterpret_cast<__m128i*>(out + 4 * x);
      _mm_stream_si128(o, _mm_shuffle_epi32(v, 0x00));
      _mm_stream_si128(o + 1, _mm_shuffle_epi32(v, 0x55));
      _mm_stream_si128(o + 2, _mm_shuffle_epi32(v, 0xaa));
      _mm_stream_si128(o + 3, _mm_shuffle_epi32(v, 0xff));
    }
    for (; x < n; ++x)
      for (int j = 0; j < 4; ++j) out[4 * x + j] = in[x];
    return;
  }
  for (int x = 0; x < n; ++x)
    for (int j = 0; j < k; ++j) scratch[k * x + j] = in[x];
  StreamRow(out, scratch, n * k);
#else
  // Without stores that bypass the cache a row in between only costs a copy more. Four times,
  // a 1280-wide window's, as its own loop, which the compiler turns into vector shuffles.
  if (k == 4) {
    for (int x = 0; x < n; ++x)
      for (int j = 0; j < 4; ++j) out[4 * x + j] = in[x];
    return;
  }
  for (int x = 0; x < n; ++x)
    for (int j = 0; j < k; ++j) out[k * x + j] = in[x];
#endif
}

// The darker line of a scanline: half of each channel.
void DarkenRow(const std::uint32_t* in, std::uint32_t* out, int n) {
  for (int x = 0; x < n; ++x) out[x] = (in[x] >> 1) & 0x7f7f7f;
}

// Streaming stores are weakly ordered; the fence puts them ahead of whatever is stored afterwards,
// such as the handing over of the surface.
void StreamDone() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace

// 1920x1080 is too wide: 5760 > 4320 gives a box 1440 wide at x = 240. 1280x1024 is too tall and
// gives a height of 960 at y = 32.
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

const char* LookName(Look look) {
  switch (look) {
    case Look::Whole: return "whole";
    case Look::Scanlines: return "scanlines";
    case Look::Sharp: break;
  }
  return "sharp";
}

std::optional<Look> LookNamed(std::string_view name) {
  for (Look look : {Look::Sharp, Look::Whole, Look::Scanlines}) {
    if (name == LookName(look)) return look;
  }
  return std::nullopt;
}

Look NextLook(Look look) {
  switch (look) {
    case Look::Sharp: return Look::Whole;
    case Look::Whole: return Look::Scanlines;
    case Look::Scanlines: break;
  }
  return Look::Sharp;
}

LookPlan PlanLook(Look look, int w, int h, int width, int height) {
  LookPlan plan{Letterbox(w, h)};
  if (look == Look::Whole) {
    // As tall as whole rows go, then the whole factor across whose shape is nearest 4:3, by
    // ratio, so that too wide and too narrow weigh alike.
    int ky = h / height;
    int most = w / width;
    if (ky < 1 || most < 1) return {plan.box, 0, true};
    int kx = 1;
    auto offBy = [&](int k) {
      double ratio = 3.0 * k * width / (4.0 * ky * height);
      return ratio > 1 ? ratio : 1 / ratio;
    };
    for (int k = 2; k <= most; ++k) {
      if (offBy(k) < offBy(kx)) kx = k;
    }
    int bw = kx * width, bh = ky * height;
    plan.box = {(w - bw) / 2, (h - bh) / 2, bw, bh};
  } else if (look == Look::Scanlines) {
    // 200 rows as 400 lines or more: each row whole lines tall, the width 4:3 of that.
    int lines = plan.box.h / 200;
    if (lines < 2) return {plan.box, 0, true};
    int bh = lines * 200, bw = bh * 4 / 3;
    plan.box = {(w - bw) / 2, (h - bh) / 2, bw, bh};
    // The text screen's 400 lines were drawn as they are.
    if (height == 200) plan.scanline = lines;
  }
  return plan;
}

std::vector<Tap> Taps(int n, int m) {
  int k = std::max(1, n / m);
  int big = m * k;
  std::vector<Tap> taps(n);
  for (int i = 0; i < n; ++i) {
    // Centre of output pixel i in the enlarged image's coordinates, in 1/256 steps.
    // In 64 bits: (2i + 1) * big * 256 passes 2^31 from about 2880 pixels wide, and a long
    // is 32 bits on armhf.
    std::int64_t q = ((2 * std::int64_t{i} + 1) * big * 256) / (2 * std::int64_t{n}) - 128;
    q = std::clamp(q, std::int64_t{0}, std::int64_t{big - 1} * 256);
    int i0 = static_cast<int>(q / 256);
    int i1 = std::min(i0 + 1, big - 1);
    taps[i] = {i0 / k, i1 / k, static_cast<int>(q % 256)};
    if (taps[i].a == taps[i].b) taps[i].w = 0;
  }
  return taps;
}

std::uint32_t Blend(std::uint32_t p, std::uint32_t q, int w) {
  if (w == 0) return p;
  // Red and blue share one multiplication: the empty byte above each takes its product, so neither
  // spills into the other.
  std::uint32_t rb = ((p & 0xff00ff) * (256 - w) + (q & 0xff00ff) * w) >> 8;
  std::uint32_t g = ((p & 0x00ff00) * (256 - w) + (q & 0x00ff00) * w) >> 8;
  return (rb & 0xff00ff) | (g & 0x00ff00);
}

void FrameScaler::Prepare(int width, int height, Box box, int scanline) {
  std::vector<Tap> columns = Taps(box.w, width);
  columnSource_.resize(columns.size());
  mixedColumns_.clear();
  for (int x = 0; x < box.w; ++x) {
    columnSource_[x] = columns[x].a;
    if (columns[x].w != 0) mixedColumns_.push_back({x, columns[x].b, columns[x].w});
  }
  repeat_ = mixedColumns_.empty() && box.w % width == 0 ? box.w / width : 0;
  rows_ = Taps(box.h, height);
  last_.assign(static_cast<std::size_t>(width) * height, 0);
  wide_.resize(repeat_ == 0 ? static_cast<std::size_t>(box.w) * height : 0);
  mixed_.resize(static_cast<std::size_t>(box.w) + width);
  changed_.resize(height);
  width_ = width;
  height_ = height;
  box_ = box;
  scanline_ = scanline;
}

// Between multiples each column is a copy but at the seams, which mix.
void FrameScaler::Widen(const std::uint32_t* in, std::uint32_t* out) const {
  const int* source = columnSource_.data();
  for (int x = 0; x < box_.w; ++x) out[x] = in[source[x]];
  // The copy above has already put the seam's left pixel there, so only the right one is still to
  // mix in.
  for (const Tap& t : mixedColumns_) out[t.a] = Blend(out[t.a], in[t.b], t.w);
}

void FrameScaler::Compare(const std::uint32_t* pixels, int& left, int& right) {
  // Starts as an empty range: if no row differs, left stays at or above right and Draw stops.
  left = width_;
  right = 0;
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* now = pixels + static_cast<std::size_t>(y) * width_;
    const std::uint32_t* was = &last_[static_cast<std::size_t>(y) * width_];
    changed_[y] = std::memcmp(was, now, width_ * 4) != 0;
    if (!changed_[y]) continue;
    // Both searches end without a bounds check because memcmp has found a difference in this row.
    int first = 0;
    while (now[first] == was[first]) ++first;
    int last = width_;
    while (now[last - 1] == was[last - 1]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
}

void FrameScaler::Draw(const std::uint32_t* pixels, int width, int height, std::uint32_t* target,
                       std::ptrdiff_t pitch, Box box, std::vector<RowSpan>& drawn, int scanline) {
  // The source columns that changed, left to right - 1.
  int left = 0;
  int right = width;
  if (!valid_ || width != width_ || height != height_ || box.x != box_.x || box.y != box_.y ||
      box.w != box_.w || box.h != box_.h || scanline != scanline_) {
    Prepare(width, height, box, scanline);
    std::fill(changed_.begin(), changed_.end(), 1);
  } else {
    Compare(pixels, left, right);
  }
  valid_ = true;
  if (left >= right) return;
  // The target columns those reach: a mixed column also takes from the column to its left.
  int from =
      static_cast<int>(std::lower_bound(columnSource_.begin(), columnSource_.end(), left - 1) -
                       columnSource_.begin());
  int to =
      static_cast<int>(std::upper_bound(columnSource_.begin(), columnSource_.end(), right - 1) -
                       columnSource_.begin());
  int n = to - from;
  for (int y = 0; y < height; ++y) {
    if (!changed_[y]) continue;
    const std::uint32_t* in = pixels + static_cast<std::size_t>(y) * width;
    std::memcpy(&last_[static_cast<std::size_t>(y) * width], in, width * 4);
    if (repeat_ == 0) Widen(in, &wide_[static_cast<std::size_t>(y) * box.w]);
  }
  for (int y = 0; y < box.h; ++y) {
    const Tap& t = rows_[y];
    if (!changed_[t.a] && !changed_[t.b]) continue;
    int row = box.y + y;
    if (!drawn.empty() && drawn.back().last == row) {
      drawn.back().last = row + 1;
    } else {
      drawn.push_back({row, row + 1, box.x + from, box.x + to});
    }
    std::uint32_t* out = target + row * pitch + box.x + from;
    bool dark = scanline > 0 && y % scanline >= scanline - scanline / 2;
    if (repeat_ > 0) {
      // Mixing the source rows and then repeating each pixel is the same as the other way
      // round, on a quarter of the pixels.
      const std::uint32_t* a = &last_[static_cast<std::size_t>(t.a) * width] + from / repeat_;
      if (t.w != 0) {
        BlendRow(a, &last_[static_cast<std::size_t>(t.b) * width] + from / repeat_, t.w,
                 mixed_.data(), n / repeat_);
        a = mixed_.data();
      }
      if (dark) {
        DarkenRow(a, mixed_.data(), n / repeat_);
        a = mixed_.data();
      }
      StreamRepeated(out, a, n / repeat_, repeat_, mixed_.data() + width);
      continue;
    }
    const std::uint32_t* a = &wide_[static_cast<std::size_t>(t.a) * box.w] + from;
    if (t.w != 0) {
      BlendRow(a, &wide_[static_cast<std::size_t>(t.b) * box.w] + from, t.w, mixed_.data(), n);
      a = mixed_.data();
    }
    if (dark) {
      DarkenRow(a, mixed_.data(), n);
      a = mixed_.data();
    }
    StreamRow(out, a, n);
  }
  StreamDone();
}
