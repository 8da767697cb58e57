#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/virtual/virtual_backend.h"
#include "machine/run_record.h"

// What the capture tool was asked to do.
struct Options {
  enum class Action { Run, Help, Version };
  Action action = Action::Run;
  std::filesystem::path out;
  VirtualOptions run;
  bool seedGiven = false;
  bool frames = true;
  std::int64_t firstTick = 1;
  std::int64_t lastTick = INT64_MAX;
  std::string tail;
  std::filesystem::path video;
  int fps = 0;         // 0: the display's rate
  int videoWidth = 0;  // with videoHeight, --size; 0: the container's own size
  int videoHeight = 0;
  bool quiet = false;
  // --replay: the record read, which sets run's seed, keys and end and the tail; --record: where
  // the run's record goes.
  std::filesystem::path replay;
  std::optional<RunRecord> replayed;
  std::filesystem::path record;
};

// The highest --fps taken.
constexpr int MaxFramesPerSecond = 240;
// The bounds of --size: up to 8K, even sides for 4:2:0.
constexpr int MinVideoSide = 64, MaxVideoWidth = 7680, MaxVideoHeight = 4320;

// Reads the arguments after the program's name into options; returns what is wrong with them.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& options);

// Reads the record that --replay names into options; returns what is wrong with it.
std::optional<std::string> LoadReplay(Options& options);

extern const char* const UsageText;
