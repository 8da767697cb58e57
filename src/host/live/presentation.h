#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/live/scaler.h"
#include "host/live/signs.h"

// Shows a small image in the window in a look (scaler.h): sharp, letterboxed to 4:3 and
// enlarged by whole factors with hard pixel edges, only the remainder smoothed (sharp
// bilinear); whole factors only; or scanlines. The window's signs (signs.h) over it.
class Presentation {
 public:
  virtual ~Presentation() = default;
  // Pixels are 0x00RRGGBB, row after row; signs: none for no sign.
  virtual void Show(const std::uint32_t* pixels, int width, int height,
                    const std::vector<Sign>& signs, Look look) = 0;
  // The window changed size, was uncovered or lost its drawing targets: the next Show draws all,
  // from nothing it kept.
  virtual void Damaged() = 0;
  // Whether Show waits for the display's refresh (vsync); else it returns at once.
  virtual bool InStepWithDisplay() const = 0;
};

// On a graphics card the card scales, in step with the display's refresh; otherwise the CPU
// draws straight into the window, which costs a fraction of what a software 3D pipeline does.
std::unique_ptr<Presentation> OpenPresentation(SDL_Window* window, bool onCard,
                                               std::string& failure);
