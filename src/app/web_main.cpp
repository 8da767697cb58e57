// The page's entry points into the demo (the page calls them with ccall): a run on the
// browser's clock, and the check mode, the same run on the virtual clock inside the browser
// reporting what each tick showed.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "host/virtual/seed_and_keys.h"
#include "host/virtual/virtual_backend.h"
#include "host/web/page.h"
#include "host/web/web_backend.h"
#include "image/frame_digest.h"
#include "machine/backend.h"
#include "machine/decimal.h"

// Whether the page's seed is one the program takes (0 to 2^64-1): the page says so otherwise.
extern "C" int SeedAccepted(const char* seed) { return ParseSeed(seed).has_value() ? 1 : 0; }

// seed is null where the address has none. Without one, or with one the page has said it does
// not take, the time of day seeds the run.
extern "C" int PlayDemo(const char* commandTail, const char* seed) {
  std::string tail = commandTail;
  auto backend = MakeWebBackend(seed ? ParseSeed(seed) : std::nullopt);
  return RunProgram(*backend, {tail});
}

// seed is null where the address has none; keys: the address's key= values, each one key as
// the capture tool's --key takes it, written as its length in bytes (32 bits, little-endian) and
// its UTF-8; size bytes in all. A seed (an empty one too) or a key that the capture tool would
// refuse is a usage error (status 2), never another run.
extern "C" int CheckDemo(const char* commandTail, const char* seed, const std::uint8_t* keys,
                         int size) {
  constexpr int UsageError = 2;
  std::string tail = commandTail;
  VirtualOptions options;
  if (seed) {
    std::optional<std::uint64_t> value = ParseSeed(seed);
    if (!value) {
      quimbarone_check_failed((std::string("bad seed: ") + seed).c_str(), UsageError);
      return UsageError;
    }
    options.seed = *value;
  }
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    std::uint32_t length = 0;
    std::memcpy(&length, keys + at, sizeof length);
    std::string key(reinterpret_cast<const char*>(keys + at + sizeof length), length);
    at += sizeof length + length;
    if (AddKeyAtTick(key, options.keys) != KeyFault::None) {
      quimbarone_check_failed(("bad key (CODE@TICK): \"" + key + "\"").c_str(), UsageError);
      return UsageError;
    }
  }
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
  int status = RunProgram(*backend, {tail});
  quimbarone_check_result(digests.data(), static_cast<int>(digests.size() / 2), sound, samples,
                          status);
  return status;
}
