#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/virtual/virtual_backend.h"

// What the capture tool was asked to do.
struct Options {
  enum class Action { Run, Help, Version };
  Action action = Action::Run;
  std::filesystem::path out;
  VirtualOptions run;
  bool frames = true;
  std::int64_t firstTick = 1;
  std::int64_t lastTick = INT64_MAX;
  std::string tail;
  std::filesystem::path video;
  int fps = 0;  // 0: the display's rate
  bool quiet = false;
};

// The highest --fps taken.
constexpr int MaxFramesPerSecond = 240;

// Reads the arguments after the program's name into options; returns what is wrong with them.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& options);

extern const char* const UsageText;
