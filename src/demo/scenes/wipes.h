#pragma once

// A corner fold's own coordinates (u, v), counted inward from the corner, are page pixel
// (x0 + dx * u, y0 + dy * v).
struct Corner {
  int x0;
  int dx;
  int y0;
  int dy;
};
constexpr Corner TopLeft{0, 1, 0, 1};
constexpr Corner BottomRight{319, -1, 199, -1};
constexpr Corner TopRight{319, -1, 0, 1};
constexpr Corner BottomLeft{0, 1, 199, -1};

// One frame of a fold at distance s, drawn on WorkPage from BackPage: the corner triangle
// u + v < s reflected across u + v = s and then blacked out. Black source pixels are folded over
// too unless skipBlack.
void FoldCorner(Corner corner, int s, bool skipBlack);
// The top and bottom s + 1 rows folded down and up, the source's black skipped.
void FoldRowBands(int s);
// The left and right s + 1 columns of rows 50..149 folded inward, the source's black skipped.
void FoldColumnBands(int s);
