/*
 * Plays a recorded run again and compares what the live window logged, and optionally what the
 * sound device pulled, with the result. CheckRun is the way through: it reads the record and the
 * witness log, and only when both parse does it replay the record and pass the one Replay to
 * CheckWitness and, given a sample file, to CheckMusic. Each check returns its faults as text, so
 * they can be joined and an empty string means agreement.
 */
#include "support/run_check.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/program.h"
#include "host/virtual/run_record_text.h"
#include "host/virtual/virtual_backend.h"
#include "image/frame_digest.h"

namespace {

// Eight lowercase digits with leading zeros, the form ReadWitness accepts, so that a digest in a
// message can be looked up in the log: 0xa1b2c3 gives "00a1b2c3".
std::string Hex(std::uint32_t digest) {
  char text[16];
  std::snprintf(text, sizeof text, "%08" PRIx32, digest);
  return text;
}

// A file that cannot be opened gives an empty string and no error. For CheckRun's samples that
// means no sound pulled, which CheckMusic reports.
std::string Slurp(const std::filesystem::path& file) {
  std::ostringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  return text.str();
}

// Collects a check's faults, the first few of each kind in full and then their count.
class Faults {
 public:
  void Add(const std::string& kind, const std::string& what) {
    // The count rises before the test, so a kind's fourth fault is counted but not stored.
    if (++counts_[kind] <= 3) text_ += what + "\n";
  }
  std::string Text() const {
    std::string text = text_;
    // Totals come after the stored messages: 200 faults of kind "frames" give three lines and then
    // "200 frames in all".
    for (const auto& [kind, count] : counts_) {
      if (count > 3) text += std::to_string(count) + " " + kind + " in all\n";
    }
    return text;
  }

 private:
  std::string text_;
  std::map<std::string, int> counts_;
};

}  // namespace

// Lines are appended, and those before a bad line stay in the vector on failure. An empty file
// reads as true; CheckWitness is what reports it.
bool ReadWitness(const std::filesystem::path& file, std::vector<WitnessLine>& lines,
                 std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot read " + file.string();
    return false;
  }
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    WitnessLine read;
    char digest[9] = {};
    char mark[10] = {};
    int end = 0;
    // %n is not counted in the result, so fields is 3 without a mark and 4 with one. The second %n
    // overwrites the first only when a mark was read: "12 7 ffffffff" leaves end at 13, and with "
    // after-end" it is 23. The widths 8 and 9 leave room for the closing zero.
    int fields = std::sscanf(line.c_str(), "%" SCNd64 " %" SCNd64 " %8[0-9a-f]%n %9s%n", &read.time,
                             &read.tick, digest, &end, mark, &end);
    read.afterEnd = fields == 4 && std::string(mark) == "after-end";
    // Comparing end with the line's length refuses what sscanf leaves unread, such as a trailing
    // space or a word after the mark.
    if (fields < 3 || std::string(digest).size() != 8 || (fields == 4 && !read.afterEnd) ||
        static_cast<std::size_t>(end) != line.size()) {
      why = file.string() + ":" + std::to_string(number) + ": not a witness line: " + line;
      return false;
    }
    read.digest = static_cast<std::uint32_t>(std::stoul(digest, nullptr, 16));
    lines.push_back(read);
  }
  return true;
}

Replay ReplayRecord(const RunRecord& record) {
  Replay replay;
  VirtualOptions options;
  options.seed = record.seed;
  for (const RecordedKey& key : record.keys) options.keys.emplace(key.tick, key.codes);
  options.end = RunEnd{record.lastTick, record.status};
  // The callbacks write into replay by reference, so it is declared before the backend and
  // outlives it.
  options.onLatch = [&](const LatchedFrame& frame) {
    replay.digests[frame.tick] = FrameDigest(frame);
    if (frame.textMode) replay.lastText.Keep(frame);
  };
  options.onSound = [&](int rate, std::span<const std::int16_t> samples) {
    replay.rate = rate;
    replay.mix.insert(replay.mix.end(), samples.begin(), samples.end());
  };
  auto backend = MakeVirtualBackend(std::move(options));
  RunProgram(*backend, {record.arguments, &record.moves}, &replay.ended);
  return replay;
}

std::string CheckWitness(const RunRecord& record, const Replay& replay,
                         const std::vector<WitnessLine>& lines) {
  Faults faults;
  if (replay.ended.lastTick != record.lastTick || replay.ended.status != record.status) {
    faults.Add("ends", "the replay ended at tick " + std::to_string(replay.ended.lastTick) +
                           " with status " + std::to_string(replay.ended.status) +
                           ", the record at tick " + std::to_string(record.lastTick) +
                           " with status " + std::to_string(record.status));
  }
  if (lines.empty()) faults.Add("empty", "the witness log holds no frame");
  const std::int64_t last = record.lastTick;
  // No value for a tick the replay did not latch, which keeps that case apart from a wrong
  // picture.
  auto digestAt = [&](std::int64_t tick) -> std::optional<std::uint32_t> {
    auto found = replay.digests.find(tick);
    if (found == replay.digests.end()) return std::nullopt;
    return found->second;
  };
  // The text screen at a tick after the run: the cursor's blink is the tick's.
  auto textAt = [&](std::int64_t tick) {
    const HeldFrame& text = replay.lastText;
    return FrameDigest({tick, true, text.pixels.data(), &text.palette, &text.text});
  };
  bool reached = false;
  bool ended = false;
  std::int64_t previous = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const WitnessLine& line = lines[i];
    std::string at = "line " + std::to_string(i + 1) + " (tick " + std::to_string(line.tick) + ")";
    // Equal ticks pass, as a window may present one tick more than once.
    if (line.tick < previous) {
      faults.Add("ticks back", at + ": the tick goes back from " + std::to_string(previous));
    }
    previous = line.tick;
    if (line.afterEnd) {
      ended = true;
      if (line.tick <= last) {
        faults.Add("early ends",
                   at + ": after the end, yet not after the last tick " + std::to_string(last));
      } else if (replay.lastText.generation == 0) {
        faults.Add("ends", at + ": after the end of a run that did not end on the text screen");
      } else if (line.digest != textAt(line.tick)) {
        faults.Add("text frames", at + ": shows " + Hex(line.digest) + ", the text screen " +
                                      Hex(textAt(line.tick)));
      } else {
        // The text screen at a tick past the last: the window got past the run's end, even where
        // a late look took the rest's newer blink in place of the last frame.
        reached = true;
      }
      continue;
    }
    if (ended) faults.Add("late frames", at + ": the run's frame after one after its end");
    std::optional<std::uint32_t> digest = digestAt(line.tick);
    if (!digest) {
      faults.Add("ticks", at + ": a tick the replay never latched");
    } else if (line.digest != *digest) {
      faults.Add("frames", at + ": shows " + Hex(line.digest) + ", the replay " + Hex(*digest));
    } else if (line.tick <= last) {
      // Still the picture at the last tick: what the window showed then.
      bool same = true;
      // With last at 100, a line at tick 97 counts as reaching the end only if ticks 97 to 100 all
      // have the same digest. A tick without a digest breaks the chain.
      for (std::int64_t tick = line.tick; same && tick <= last; ++tick) {
        same = digestAt(tick) == digest;
      }
      reached = reached || same;
    }
  }
  // An empty log is already reported above, so it does not get this second fault.
  if (!lines.empty() && !reached) {
    faults.Add("last tick", "the run's last tick " + std::to_string(last) + " was never shown");
  }
  return faults.Text();
}

std::string CheckMusic(const Replay& replay, const std::vector<std::int16_t>& played) {
  std::vector<std::int16_t> mixed, heard;
  // Zero samples go from both sides wherever they stand, so pauses of different lengths do not
  // matter: 0 5 0 7 and 5 0 0 7 both become 5 7.
  auto sound = [](std::int16_t s) { return s != 0; };
  std::copy_if(replay.mix.begin(), replay.mix.end(), std::back_inserter(mixed), sound);
  std::copy_if(played.begin(), played.end(), std::back_inserter(heard), sound);
  if (mixed.empty()) return "the replay mixed no music\n";
  auto differ = std::mismatch(mixed.begin(), mixed.end(), heard.begin(), heard.end());
  // mismatch stops at the end of the shorter sequence, so both ends must be reached; otherwise a
  // cut-off recording would pass.
  if (differ.first == mixed.end() && differ.second == heard.end()) return {};
  // An index into the samples left after filtering, so the time reported leaves out silences and
  // is not the time in the run.
  double first = static_cast<double>(differ.first - mixed.begin());
  char said[200];
  std::snprintf(said, sizeof said,
                "the music pulled is not the replay's mix: %zu samples of sound pulled, %zu mixed "
                "(silences aside), the first difference %.3f s of sound in\n",
                heard.size(), mixed.size(), first / replay.rate);
  return said;
}

bool ReadRecordFile(const std::filesystem::path& file, RunRecord& record, std::string& why) {
  std::optional<std::string> fault = ReadRecordText(Slurp(file), record);
  if (fault) why = file.string() + ": " + *fault;
  return !fault;
}

std::string CheckRun(const std::filesystem::path& recordFile, const std::filesystem::path& witness,
                     const std::filesystem::path& played) {
  RunRecord record;
  std::vector<WitnessLine> lines;
  std::string why;
  // The witness log is not opened when the record fails, so why tells of the first failure.
  if (!ReadRecordFile(recordFile, record, why) || !ReadWitness(witness, lines, why)) {
    return why + "\n";
  }
  Replay replay = ReplayRecord(record);
  std::string faults = CheckWitness(record, replay, lines);
  if (!played.empty()) {
    std::string bytes = Slurp(played);
    // An odd last byte is dropped: 5 bytes make 2 samples. The bytes are taken in the machine's
    // own order.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    faults += CheckMusic(replay, samples);
  }
  return faults;
}
