#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/held_frame.h"

// A diagnostic: the log of every frame the window presents, to check a live run against its
// replay. One line a frame, "TIME TICK DIGEST", and " after-end" for a frame the host drew once
// the run had ended (the contact screen at rest): TIME is the display clock's reading less the
// delay at which the window shows each tick (on time: TickNanoseconds(TICK)), DIGEST the tick's
// FrameDigest in hex. Without a file nothing is done.
class Witness {
 public:
  // Starts the log in file, replacing what it held; false with why.
  bool Open(const std::filesystem::path& file, std::string& why);
  void Presented(std::int64_t time, const HeldFrame& frame, bool afterEnd);
  explicit operator bool() const { return out_.is_open(); }

 private:
  std::ofstream out_;
};
