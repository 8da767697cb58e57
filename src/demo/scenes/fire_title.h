#pragma once
#include "screen/pages.h"

// The shaded bar over columns 0..41: colours 32 -> 52 -> 32 from left to right.
void DrawSideBar(Page page);
// The banner's letters, upright in columns 6..35: the source page darkened by the banner value.
void DrawBannerOver(Page source, Page target);
// Rows 196..199 of the fire, each pixel from the four above it, one of them shifted by sway.
void RaiseFireRows(Page page, int sway);
// One frame of the title up to its tick: the fire moved on, the frame composed on BackPage.
void ComposeFireFrame();
