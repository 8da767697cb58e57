#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The live program's own options, taken out of its arguments before the demo sees them: those
// that begin with "--" (and -h), up to a "--". Everything else is the demo's command tail.
struct HostOptions {
  bool help = false;
  bool version = false;
  bool fullscreen = false;
  int width = 0;  // 0: the size that fits the desktop
  int height = 0;
  std::optional<std::uint64_t> seed;  // none: the time of day seeds each run
  bool loop = false;
  std::string tail;
  std::string error;  // a usage error, for one line on stderr
};

HostOptions ParseHostOptions(const std::vector<std::string>& args);

// What --help prints.
extern const char* const HostUsage;
