// The page's entry points into the demo (the page calls them with ccall): a run on the
// browser's clock, and the check mode, the same run on the virtual clock inside the browser
// reporting what each tick showed. Either plays a link's record where the page has one: its
// address's items from render= on, less the page's own.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "host/virtual/run_record_text.h"
#include "host/virtual/seed_and_keys.h"
#include "host/virtual/virtual_backend.h"
#include "host/web/page.h"
#include "host/web/web_backend.h"
#include "image/frame_digest.h"
#include "machine/backend.h"
#include "machine/decimal.h"

// Whether the page's seed is one the program takes (0 to 2^64-1): the page says so otherwise.
extern "C" int SeedAccepted(const char* seed) { return ParseSeed(seed).has_value() ? 1 : 0; }

// What is wrong with a link's record, in one line; empty where it plays.
extern "C" const char* RecordFault(const char* query) {
  static std::string fault;
  RunRecord record;
  fault = ReadRecordQuery(query, record).value_or("");
  return fault.c_str();
}

// seed is null where the address has none. Without one, or with one the page has said it does
// not take, the time of day seeds the run. replay is null, or a record the page has found
// sound (RecordFault), whose run this is. With witness, the page gets each presented frame.
// The run's record goes to the page at the end, for its link.
extern "C" int PlayDemo(const char* commandTail, const char* seed, const char* replay,
                        int witness) {
  ProgramRun run{commandTail};
  RunRecord replayed;
  if (replay) {
    if (ReadRecordQuery(replay, replayed)) return 2;
    run = {replayed.arguments, &replayed.moves};
  }
  auto backend = MakeWebBackend({seed ? ParseSeed(seed) : std::nullopt,
                                 replay ? std::optional(replayed) : std::nullopt, witness != 0});
  RunRecord record;
  int status = RunProgram(*backend, run, &record);
  quimbarone_record(RecordQuery(record).c_str());
  return status;
}

// seed is null where the address has none; keys: the address's key= values, each one key as
// the capture tool's --key takes it, written as its length in bytes (32 bits, little-endian) and
// its UTF-8; size bytes in all. A seed (an empty one too) or a key that the capture tool would
// refuse is a usage error (status 2), never another run. replay is null, or a link's record,
// given without seed or keys: the run is the record's, as quimbarone-capture --replay plays a
// record's file, and a record that does not read is a usage error too.
extern "C" int CheckDemo(const char* commandTail, const char* seed, const std::uint8_t* keys,
                         int size, const char* replay) {
  constexpr int UsageError = 2;
  ProgramRun run{commandTail};
  VirtualOptions options;
  RunRecord record;
  if (replay) {
    if (std::optional<std::string> fault = ReadRecordQuery(replay, record)) {
      quimbarone_check_failed(("bad link: " + *fault).c_str(), UsageError);
      return UsageError;
    }
    options.seed = record.seed;
    for (const RecordedKey& key : record.keys) options.keys.emplace(key.tick, key.codes);
    options.end = RunEnd{record.lastTick, record.status};
    run = {record.arguments, &record.moves};
  } else if (seed) {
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
  int status = RunProgram(*backend, run);
  quimbarone_check_result(digests.data(), static_cast<int>(digests.size() / 2), sound, samples,
                          status);
  return status;
}
