#pragma once

// One walk frame at WalkerX, up to its copy to the Screen: BackPage pushed one pixel right once
// the figure has reached the remnant, columns 0..4 blacked, the figure drawn on WorkPage.
void ComposeWalkFrame();
// One zoom frame at WalkerX: frame WalkerFrame, mirrored, in blocks of 8 x 7 on a black WorkPage.
void ComposeZoomFrame();
