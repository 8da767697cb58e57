#pragma once
#include <cstdint>
#include <vector>

// Where the 4:3 picture goes in a frame of that size (a video's, a screenshot's as seen): all of
// it when the frame is 4:3, else centred between black bars, as the window shows it. Even sides
// and offsets, as a video's 4:2:0 wants.
struct PictureArea {
  int x;
  int y;
  int width;
  int height;
};
PictureArea PictureAreaIn(int width, int height);

// Scales an RGB picture into the frame's picture area by area (a box filter over the
// source pixels, which is what a nearest-neighbour enlargement to a whole multiple followed by an
// area reduction gives), the bars black. Where the factors are whole, every source pixel becomes
// a block of exactly its colour. No libpng here: the browser build may use it too.
class BoxScaler {
 public:
  BoxScaler(int sourceWidth, int sourceHeight, int width, int height);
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
  PictureArea area_;
  Taps across_, down_;
};
