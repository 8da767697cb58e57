/*
 * Keeps the volume between runs as a heading and one percentage. Loading parses strictly what
 * saving formats. An empty path from VolumePath makes loading give nothing and saving do nothing,
 * so callers need no check of their own.
 */
#include "host/live/volume_state.h"

#include <charconv>
#include <system_error>

#include "host/live/host_files.h"
#include "host/live/sound_gain.h"
#include "os/files.h"
#include "os/user_folders.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Heading = "quimbarone volume 1\npercent ";

}  // namespace

std::string FormatVolume(int tenths) {
  // With 10 steps, 7 is written as 70, and ParseVolume divides it by a step of 10 to get 7 again.
  return std::string(Heading) + std::to_string(tenths * 100 / VolumeSteps) + "\n";
}

std::optional<int> ParseVolume(std::string_view text) {
  if (text.substr(0, Heading.size()) != Heading) return std::nullopt;
  text.remove_prefix(Heading.size());
  int percent = -1;
  auto [end, wrong] = std::from_chars(text.data(), text.data() + text.size(), percent);
  // The number has to be followed by one newline and nothing else, so "70" without it or "70 %" is
  // refused.
  if (wrong != std::errc() || std::string_view(end, text.data() + text.size()) != "\n") {
    return std::nullopt;
  }
  constexpr int Step = 100 / VolumeSteps;
  if (percent < 0 || percent > 100 || percent % Step != 0) return std::nullopt;
  return percent / Step;
}

fs::path VolumePath() {
  fs::path folder = StateFolder();
  if (folder.empty()) return {};
  return folder / "volume";
}

std::optional<int> LoadVolume(const fs::path& path) {
  if (path.empty()) return std::nullopt;
  std::optional<std::string> text = ReadStateFile(path, "volume");
  if (!text) return std::nullopt;
  std::optional<int> tenths = ParseVolume(*text);
  if (!tenths) {
    SayAboutFile("ignoring the remembered volume in " + TextOf(path) + ": not one of ours");
  }
  return tenths;
}

void SaveVolume(const fs::path& path, int tenths) {
  if (path.empty()) return;
  std::string why;
  if (SaveStateFile(path, FormatVolume(tenths), why)) return;
  SayAboutFile("cannot remember the volume in " + TextOf(path) + ": " + why);
}
