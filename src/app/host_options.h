#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "host/live/live_options.h"

// The live program's own options, taken out of its arguments before the demo sees them: those
// that begin with "--" (and -h), up to a "--". Everything else is the demo's command tail.
struct HostOptions {
  bool help = false;
  bool version = false;
  LiveOptions live;              // what the rest set, for RunLive
  std::filesystem::path record;  // --record
  std::filesystem::path replay;  // --replay, which main reads into live.replay
  std::string tail;
  std::string error;  // a usage error, for one line on stderr
};

HostOptions ParseHostOptions(const std::vector<std::string>& args);

// What --help prints, the keys as the table of host actions has them.
std::string HostUsage();
