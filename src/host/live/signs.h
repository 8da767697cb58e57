#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/live/scaler.h"

// The window's own signs over the picture ("Paused", a saved screenshot's note, the host keys on
// a first start): drawn into the window only, never into a frame, a screenshot or a capture.
// Each is lines of the text screen's font, white on black, in a grey-edged box of its own.

// Where a sign stands. A note goes at the picture's top left, below the notes before it, at the
// whole factor at which the picture could show the text screen. A state that must read from the
// sofa goes in the middle, each line about a twentieth of the picture's height.
enum class SignPlace { Corner, Middle };

struct Sign {
  std::vector<std::string> lines;
  SignPlace place = SignPlace::Corner;
  bool operator==(const Sign&) const = default;
};

// A sign's place in the window and its pixels there (0x00RRGGBB).
struct SignImage {
  Box at{};
  std::vector<std::uint32_t> pixels;
};

// The boxes of the signs that fit the picture, in the order given.
std::vector<SignImage> DrawSigns(const std::vector<Sign>& signs, Box picture);

// DrawSigns' last answer, drawn again only when the signs or the picture's box change.
class SignCache {
 public:
  // changed: whether it differs from the last one asked for.
  const std::vector<SignImage>& For(const std::vector<Sign>& signs, Box picture, bool& changed);

 private:
  std::vector<Sign> signs_;
  Box picture_{};
  std::vector<SignImage> images_;
};

// The host's keys, mouse uses and buttons to learn, as the first start shows them.
std::vector<std::string> HostKeysHint();
