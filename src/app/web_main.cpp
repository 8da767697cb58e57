// The page's entry points into the demo (the page calls them with ccall): a run on the
// browser's clock, and the check mode, the same run on the virtual clock inside the browser
// reporting what each tick showed.
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/frame_digest.h"
#include "app/program.h"
#include "host/virtual/virtual_backend.h"
#include "host/web/page.h"
#include "host/web/web_backend.h"
#include "machine/backend.h"

namespace {

// A seed written in decimal, or none (the time of day then seeds the run).
std::optional<std::uint64_t> SeedOf(const char* text) {
  std::uint64_t seed = 0;
  const char* end = text + std::strlen(text);
  auto [at, error] = std::from_chars(text, end, seed);
  if (error != std::errc() || at != end || at == text) return std::nullopt;
  return seed;
}

}  // namespace

extern "C" int PlayDemo(const char* commandTail, const char* seed) {
  std::string tail = commandTail;
  auto backend = MakeWebBackend(SeedOf(seed));
  return RunProgram(*backend, tail);
}

extern "C" int CheckDemo(const char* commandTail, const char* seed) {
  std::string tail = commandTail;
  VirtualOptions options;
  options.seed = SeedOf(seed).value_or(1);
  std::vector<std::uint32_t> digests;
  options.onLatch = [&](const LatchedFrame& frame) {
    digests.push_back(static_cast<std::uint32_t>(frame.tick));
    digests.push_back(FrameDigest(frame));
  };
  std::uint32_t sound = 0;
  double samples = 0;
  options.onSound = [&](int, std::span<const std::int16_t> mixed) {
    // The bytes as the capture's WAV holds them: 16-bit little-endian, like WebAssembly's own.
    sound = Crc32({reinterpret_cast<const std::uint8_t*>(mixed.data()), mixed.size_bytes()}, sound);
    samples += static_cast<double>(mixed.size());
  };
  auto backend = MakeVirtualBackend(std::move(options));
  int status = RunProgram(*backend, tail);
  quimbarone_check_result(digests.data(), static_cast<int>(digests.size() / 2), sound, samples,
                          status);
  return status;
}
