#pragma once
#include <span>

// The window's size on a desktop, apart from any window.

struct Size {
  int w;
  int h;
};

struct Decorations {
  int top;
  int left;
  int bottom;
  int right;
};

// 1280x960 at the desktop's scale factor (2560x1920 at 2) when it fits the usable area with the
// window's decorations, else the largest 4:3 size that does, but never under 640x480.
Size FitWindow(int usableW, int usableH, Decorations around, double scale);

// The size asked for where it fits the usable area with the window's decorations, else the
// largest 4:3 size that fits and is no larger than asked, but never under 640x480.
Size ClampWindow(Size asked, int usableW, int usableH, Decorations around);

// Where the window's inside goes so that it and its decorations are centred in the usable area
// (x, y and its size), or kept at its top left when they are larger.
struct Point {
  int x;
  int y;
};
Point CentreWindow(int usableX, int usableY, int usableW, int usableH, Size inside,
                   Decorations around);

// Whether a window whose inside is at that place and of that size lies, decorations and all,
// within one of the displays' usable areas.
struct Area {
  int x;
  int y;
  int w;
  int h;
};
bool FitsOnOneOf(std::span<const Area> usable, Point at, Size inside, Decorations around);
