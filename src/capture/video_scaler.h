#pragma once
#include <cstdint>
#include <vector>

// Scales an RGB picture to the video's size by area (a box filter over the source pixels, which
// is what a nearest-neighbour enlargement to a whole multiple followed by an area reduction
// gives). Where the factors are whole, every source pixel becomes a block of exactly its colour.
class VideoScaler {
 public:
  VideoScaler(int sourceWidth, int sourceHeight, int width, int height);
  // rgb holds sourceWidth x sourceHeight pixels, out width x height; both 3 bytes a pixel. work
  // is room it reuses from call to call.
  void Scale(const std::uint8_t* rgb, std::uint8_t* out, std::vector<std::uint8_t>& work) const;

 private:
  // For each output pixel along one axis, the source pixels it covers and how much of it each
  // covers, in 256ths.
  struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> offset;  // into weights
    std::vector<std::uint32_t> weights;
  };
  static Taps BoxTaps(int source, int size);

  int sourceWidth_, sourceHeight_, width_, height_;
  Taps across_, down_;
};
