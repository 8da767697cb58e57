#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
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

// How the window draws the picture. Sharp: whole factors, the rest smoothed, to the largest 4:3
// box. Whole: whole factors only, per axis, the nearest to 4:3. Scanlines: as a VGA monitor
// showed the 200 rows, each as h >= 2 lines whose lower half is darker, stretched sideways to
// 4:3.
enum class Look { Sharp, Whole, Scanlines };
// The names --look and the state file use.
const char* LookName(Look look);
std::optional<Look> LookNamed(std::string_view name);
Look NextLook(Look look);

// Where a look puts a picture of width x height in a window of w x h. scanline: the lines each
// source row takes when every other of them is darker, else 0. A look that does not fit the
// window falls back to sharp (fellBack).
struct LookPlan {
  Box box{};
  int scanline = 0;
  bool fellBack = false;
};
LookPlan PlanLook(Look look, int w, int h, int width, int height);

// Where output pixel i of n takes its colour from a source of size m enlarged by a whole factor
// k: source pixels a and b, mixed with weight w of 256 for b.
struct Tap {
  int a;
  int b;
  int w;
};
std::vector<Tap> Taps(int n, int m);

// Two 0x00RRGGBB colours blended, w of 256 for q.
std::uint32_t Blend(std::uint32_t p, std::uint32_t q, int w);

// Target rows first to last - 1, columns left to right - 1.
struct RowSpan {
  int first;
  int last;
  int left;
  int right;
};

// Scales 0x00RRGGBB images into a box of a target with the CPU, crisp as Taps says. It keeps
// the last image, so that it redraws only the rows whose source rows changed.
class FrameScaler {
 public:
  // Draws pixels (width x height) into box of target, whose rows are pitch pixels apart, and
  // appends the parts of the target it drew to drawn. With a scanline of h, the lower h / 2 of
  // every h target rows are darker.
  void Draw(const std::uint32_t* pixels, int width, int height, std::uint32_t* target,
            std::ptrdiff_t pitch, Box box, std::vector<RowSpan>& drawn, int scanline = 0);
  // The target lost what was drawn: the next Draw draws every row.
  void Forget() { valid_ = false; }

 private:
  void Prepare(int width, int height, Box box, int scanline);
  void Widen(const std::uint32_t* in, std::uint32_t* out) const;
  // Finds the rows and the columns that differ from the last image.
  void Compare(const std::uint32_t* pixels, int& left, int& right);

  std::vector<int> columnSource_;  // the source column of each output column
  std::vector<Tap> mixedColumns_;  // with a: the output column, b and w: the mix
  int repeat_ = 0;                 // k when every column is a copy of every k-th, else 0
  std::vector<Tap> rows_;
  std::vector<std::uint32_t> last_;
  std::vector<std::uint32_t> wide_;   // the source rows widened, when not by repeats
  std::vector<std::uint32_t> mixed_;  // one mixed row, and room to repeat one
  std::vector<char> changed_;
  int width_ = 0;
  int height_ = 0;
  Box box_{};
  int scanline_ = 0;
  // Caches the image the target shows (last_), so that only changed rows are drawn again.
  bool valid_ = false;
};
