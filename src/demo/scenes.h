#pragma once

// The scenes, in the order the driver plays them. Each runs its own frames to its own end and
// leaves the pages, the palette and the figure for the next.
void PlayFireTitle();
void PlayPictureSlide();
void PlaySettle();
void PlayRipple();
void PlaySweep();
void PlayGrowth();
void PlayWipes();
void PlayFinale();
