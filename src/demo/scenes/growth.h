#pragma once
#include "screen/pages.h"

// One growth try at (x, y): a grown pixel ages one step towards 98, any other pixel becomes 64
// on the page border or next to a grown pixel (always from above, at odds 1/4 from below and
// 1/2 from either side).
void GrowPixel(int x, int y, Page page);
// One frame up to its tick: the growth carried on in BackPage, the credits and the figure added
// on WorkPage, the figure's frame stepped.
void ComposeGrowthFrame();
