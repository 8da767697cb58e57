#pragma once
#include <array>

// The scenes. Each runs its own frames to its own end and leaves the pages, the palette and the
// figure for the next.
void PlayFireTitle();
void PlayPictureSlide();
void PlaySettle();
void PlayRipple();
void PlaySweep();
void PlayGrowth();
void PlayWipes();
void PlayFinale();

struct Scene {
  const char* name;  // in the timeline as "scene NAME"
  void (*play)();
};

// The demo, in order.
inline constexpr std::array SceneTable{
    Scene{"fire-title", PlayFireTitle}, Scene{"picture-slide", PlayPictureSlide},
    Scene{"settle", PlaySettle},        Scene{"ripple", PlayRipple},
    Scene{"sweep", PlaySweep},          Scene{"growth", PlayGrowth},
    Scene{"wipes", PlayWipes},          Scene{"finale", PlayFinale},
};
