#include "host/live/witness.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "image/frame_digest.h"

bool Witness::Open(const std::filesystem::path& file, std::string& why) {
  out_.open(file, std::ios::binary | std::ios::trunc);
  if (out_.is_open()) return true;
  why = std::strerror(errno);
  return false;
}

void Witness::Presented(std::int64_t time, const HeldFrame& frame, bool afterEnd) {
  if (!out_.is_open()) return;
  LatchedFrame latched{frame.tick, frame.textMode, frame.pixels.data(), &frame.palette,
                       &frame.text};
  char line[80];
  std::snprintf(line, sizeof line, "%" PRId64 " %" PRId64 " %08" PRIx32 "%s\n", time, frame.tick,
                FrameDigest(latched), afterEnd ? " after-end" : "");
  // Each line whole as it comes: a run that ends abruptly still leaves what it showed.
  out_ << line << std::flush;
}
