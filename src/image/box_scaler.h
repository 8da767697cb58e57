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

// What a frame's scaling keeps from one band of rows to the next: the few source rows, scaled
// across, that the rows still to come are made of.
struct ScaleRoom {
  std::vector<std::uint32_t> sums;   // each row's channels times their weights across
  std::vector<std::uint8_t> levels;  // and their rounded means, for output rows of one source row
  std::vector<std::uint32_t> down;   // an output row's sums over both axes
  int next = 0;                      // the next source row to scale across
};

// Scales an RGB picture into the frame's picture area by area (a box filter over the
// source pixels, which is what a nearest-neighbour enlargement to a whole multiple followed by an
// area reduction gives), the bars black. Each channel is the area mean rounded to the nearest
// level, halves up, worked out in integers; where the factors are whole, every source pixel
// becomes a block of exactly its colour. Sources of up to 2^23 pixels. No libpng here: the
// browser build may use it too.
class BoxScaler {
 public:
  BoxScaler(int sourceWidth, int sourceHeight, int width, int height);
  // rgb holds sourceWidth x sourceHeight pixels, out width x height; both 3 bytes a pixel.
  void Scale(const std::uint8_t* rgb, std::uint8_t* out) const;
  // Writes the frame's rows first to first + count - 1 into out, whole rows. A frame is made a
  // band at a time, top to bottom from row 0, with the same room, so that no more than a band of
  // it is held.
  void ScaleRows(const std::uint8_t* rgb, int first, int count, std::uint8_t* out,
                 ScaleRoom& room) const;

 private:
  // For each output pixel along one axis, the source pixels it covers and how much of it each
  // covers, in whole units that add up to span for every output pixel.
  struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> offset;  // into weights
    std::vector<std::uint32_t> weights;
    std::uint32_t span = 0;
  };
  static Taps BoxTaps(int source, int size);
  void ScaleAcross(const std::uint8_t* row, std::uint32_t* sums, std::uint8_t* levels) const;
  // A sum over one axis, or over both, divided by its weights' total, rounded.
  struct Divisor {
    explicit Divisor(std::uint32_t whole);
    std::uint8_t operator()(std::uint32_t sum) const {
      return static_cast<std::uint8_t>(((sum + half) * reciprocal) >> shift);
    }
    // Whether every product fits in 32 bits, as for the common sizes: such rows vectorise.
    bool narrow;
    std::uint32_t half;
    std::uint64_t reciprocal;
    int shift;
  };
  void Divide(const std::uint32_t* sums, std::uint8_t* target, std::size_t count) const;

  int sourceWidth_, width_, height_;
  PictureArea area_;
  Taps across_, down_;
  int heldRows_;  // the most source rows that one output row covers
  Divisor acrossMean_, mean_;
};
