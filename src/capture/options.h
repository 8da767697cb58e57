#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "host/virtual/virtual_backend.h"

// What the capture tool was asked to do.
struct Options {
  std::filesystem::path out;
  VirtualOptions run;
  bool frames = true;
  std::int64_t firstTick = 1;
  std::int64_t lastTick = INT64_MAX;
  std::string tail;
  std::filesystem::path video;
  std::int64_t fps = 0;  // 0: the display's rate
};

// Reads the command line; a wrong one ends the tool with its usage and status 2.
Options ParseOptions(int argc, char** argv);
