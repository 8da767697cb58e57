#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/live/scaler.h"

// The window's own signs over the picture ("Paused", a saved screenshot's name, the host keys on
// a first start): drawn into the window only, never into a frame, a screenshot or a capture.
// They are lines of the text screen's font, white on black, in one grey-edged box at the
// picture's top left, scaled by the whole factor at which the picture could show the text screen.

// The sign's place in the window and its pixels there (0x00RRGGBB), or nothing for no lines.
struct SignImage {
  Box at{};
  std::vector<std::uint32_t> pixels;
  bool Empty() const { return at.w == 0 || at.h == 0; }
};
SignImage DrawSign(const std::vector<std::string>& lines, Box picture);

// DrawSign's last answer, drawn again only when the lines or the picture's box change.
class SignCache {
 public:
  // changed: whether it differs from the last one asked for.
  const SignImage& For(const std::vector<std::string>& lines, Box picture, bool& changed);

 private:
  std::vector<std::string> lines_;
  Box picture_{};
  SignImage image_;
};

// The host's keys, mouse uses and buttons to learn, as the first start shows them.
std::vector<std::string> HostKeysHint();
