/*
 * Redraws one status line in place on stderr and estimates the time left from the pace so far.
 * Show remembers the length of what it drew, which lets the next Show or Clear blank it with
 * spaces on a terminal without control sequences.
 */
#include "capture/progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "os/console.h"

namespace {

// Minutes do not roll over into hours: 3725 seconds gives "62:05".
std::string Clock(std::int64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace

Progress::Progress(bool wanted)
    : wanted_(wanted && StderrIsTerminal()),
      clears_(wanted_ && StderrClearsLines()),
      start_(std::chrono::steady_clock::now()),
      drawn_(start_) {}

void Progress::Show(std::string_view what, std::int64_t done, std::int64_t total) {
  if (!wanted_) return;
  auto now = std::chrono::steady_clock::now();
  // The first line, and the first after Clear, is drawn at once.
  if (shown_ && now - drawn_ < std::chrono::milliseconds(100)) return;
  drawn_ = now;
  // An estimated total can fall behind done; raising it keeps the share at 1 or less, and the 1
  // avoids dividing by zero.
  total = std::max<std::int64_t>({total, done, 1});
  double elapsed = std::chrono::duration<double>(now - start_).count();
  double share = static_cast<double>(done) / static_cast<double>(total);
  // At a quarter done after 30 s, the whole takes 30 / 0.25 = 120 s, which leaves 90.
  std::string left = done > 0 ? Clock(static_cast<std::int64_t>(elapsed / share - elapsed + 0.5))
                              : std::string("?");
  char line[256];
  int length =
      std::snprintf(line, sizeof line, "%.*s %lld of %lld (%d%%), %s elapsed, %s left",
                    static_cast<int>(what.size()), what.data(), static_cast<long long>(done),
                    static_cast<long long>(total), static_cast<int>(share * 100),
                    Clock(static_cast<std::int64_t>(elapsed)).c_str(), left.c_str());
  // snprintf returns the length the uncut text would have, or a negative value on failure.
  length = std::clamp(length, 0, static_cast<int>(sizeof line) - 1);
  // Where the terminal knows no control sequences, spaces cover the rest of a longer line.
  int cover = clears_ ? 0 : std::max(drawnLength_ - length, 0);
  std::fprintf(stderr, "\r%s%s%*s", clears_ ? "\033[K" : "", line, cover, "");
  drawnLength_ = length;
  std::fflush(stderr);
  shown_ = true;
}

void Progress::Clear() {
  if (!shown_) return;
  if (clears_) {
    std::fputs("\r\033[K", stderr);
  } else {
    std::fprintf(stderr, "\r%*s\r", drawnLength_, "");
  }
  drawnLength_ = 0;
  std::fflush(stderr);
  shown_ = false;
}
