// What the capture tool leaves in OUTDIR: its own frames only, each with its aspect, the same
// files for the same run, a warning for a range past the run's end, and nothing truncated or
// half-written when the disk is full.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

// Covers the directory's own entries, subdirectories included, without descending. A set, because
// directory iteration has no fixed order.
std::set<std::string> Names(const fs::path& directory) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Reads four bytes, most significant first, as PNG stores its numbers: 0, 0, 1, 2 gives 258.
// Without the cast a byte of 128 or more could be sign-extended and spoil the bits above it. The
// caller makes sure that four bytes are there.
std::uint32_t Big32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return v;
}

// What the tests need from a PNG; -1 marks a value that was not found. across and down are pixels
// per unit, and unit 0 means that only their ratio counts.
struct PngFacts {
  int colourType = -1;
  std::uint32_t across = 0, down = 0;
  int unit = -1;
  bool ended = false;  // an IEND chunk closes it
};

PngFacts ReadPng(const std::string& bytes) {
  PngFacts facts;
  // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk. The colour type is at 8 + 8
  // + 9 = 25: signature, length and type, then width, height and bit depth.
  if (bytes.size() < 33 || bytes.compare(1, 3, "PNG") != 0) return facts;
  facts.colourType = static_cast<std::uint8_t>(bytes[25]);
  // Walks the chunks: 4 bytes of length, 4 of type, the data, then 4 of checksum, hence the step
  // of 12 + length. A chunk cut short carries at past the end, which stops the loop with ended
  // still false.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    std::uint32_t length = Big32(bytes, at);
    std::string type = bytes.substr(at + 4, 4);
    if (type == "pHYs" && length == 9) {
      facts.across = Big32(bytes, at + 8);
      facts.down = Big32(bytes, at + 12);
      facts.unit = static_cast<std::uint8_t>(bytes[at + 16]);
    }
    at += 12 + length;
    // Tested after the step, so it holds only when IEND is complete and nothing follows it.
    if (type == "IEND") facts.ended = at == bytes.size();
  }
  return facts;
}

std::string LastTick(const fs::path& out) {
  std::vector<std::string> lines = Timeline(out);
  return lines.empty() ? "" : lines.back().substr(0, lines.back().find(' '));
}

TEST(CaptureOutput, FramesCarryTheirAspectAndOnlyThisRunsFramesStay) {
  TempDirectory dir;
  fs::path out = dir.path / "capture";
  fs::create_directories(out / "frames");
  // The first two look like the tool's own work, a finished frame and a temporary one, and must
  // go. The other two only resemble it or are someone else's, and must stay.
  for (const char* name : {"000005.png", ".000007-Ab12Cd.png", "notes.txt", "000001.png.txt"}) {
    std::ofstream(out / "frames" / name) << "old";
  }
  // Esc at tick 50: graphics frames, then the text screen's.
  ProcessResult run = RunProcess(
      {CAPTURE_TOOL, "--key", "esc@50", "--ticks", "45-60", out.string(), "--", "s"}, dir.path);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("removed 2 frames of an earlier run"), std::string::npos) << run.err;
  std::set<std::string> expected{"notes.txt", "000001.png.txt"};
  // Frame names have six digits; the four zeros are right because these ticks all have two.
  for (int tick = 45; tick <= 60; ++tick) expected.insert("0000" + std::to_string(tick) + ".png");
  EXPECT_EQ(Names(out / "frames"), expected);
  std::set<int> kinds;
  for (int tick = 45; tick <= 60; ++tick) {
    PngFacts png = ReadPng(ReadText(out / "frames" / ("0000" + std::to_string(tick) + ".png")));
    kinds.insert(png.colourType);
    EXPECT_TRUE(png.ended) << tick;
    EXPECT_EQ(png.unit, 0) << tick;  // an aspect, no size
    if (png.colourType == 3) {       // 320x200 indexed: pixels 5:6 across to down
      // Density is the inverse of pixel size, so pixels 5 wide to 6 high give across : down = 6 :
      // 5, checked by cross-multiplying to stay in integers. The picture comes to 320 * 5 : 200 *
      // 6 = 4 : 3.
      EXPECT_EQ(png.across * 5, png.down * 6) << tick;
    } else {  // 720x400 RGB: 20:27
      // The same 4 : 3 picture: 720 * 20 : 400 * 27 = 14400 : 10800.
      EXPECT_EQ(png.across * 20, png.down * 27) << tick;
    }
  }
  // Both kinds must have turned up, or one of the branches above would have checked nothing.
  EXPECT_EQ(kinds, (std::set<int>{2, 3}));
}

TEST(CaptureOutput, ARangePastTheRunsEndIsWarnedAbout) {
  TempDirectory dir;
  fs::path out = dir.path / "capture";
  ProcessResult run = RunProcess(
      {CAPTURE_TOOL, "--key", "esc@20", "--ticks", "190-5000", out.string(), "--", "s"}, dir.path);
  ASSERT_EQ(run.status, 0) << run.err;
  std::string last = LastTick(out);
  ASSERT_FALSE(last.empty());
  EXPECT_NE(run.err.find("goes past the run's last tick, " + last), std::string::npos) << run.err;
  // The part of the range that the run did reach is still written. The name assumes a last tick of
  // three digits.
  EXPECT_TRUE(fs::exists(out / "frames" / ("000" + last + ".png")));
}

TEST(CaptureOutput, ASecondRunIntoTheSameOutdirFailsAtOnceAndLeavesTheFirstWhole) {
  TempDirectory dir;
  fs::path out = dir.path / "capture";
  fs::create_directories(out);
  // The first writes into its current directory, where the music's module file goes too.
  BackgroundProcess first({CAPTURE_TOOL, "--quiet", "."}, out);
  // Waits up to about 10 s for the tenth frame, so that the first run is well under way when the
  // second starts.
  for (int i = 0; i < 2000 && !fs::exists(out / "frames" / "000010.png"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The first run knows this directory as ".", the second by its full path, so the clash has to be
  // noticed for the directory and not for its spelling.
  ProcessResult second = RunProcess({CAPTURE_TOOL, "--quiet", out.string(), "--", "s"}, dir.path);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err, "quimbarone-capture: another capture is writing to " + out.string() + "\n");
  ASSERT_EQ(first.Wait(std::chrono::seconds(60)).status, 0);
  std::string last = LastTick(out);
  ASSERT_FALSE(last.empty());
  // One frame for each tick: the second run did not clear away the first one's frames as those of
  // an earlier run.
  EXPECT_EQ(Names(out / "frames").size(), std::stoul(last));
  // An exact set, so a leftover temporary or module file would fail it too.
  EXPECT_EQ(Names(out), (std::set<std::string>{"audio.wav", "frames", "timeline.tsv"}));
}

TEST(CaptureOutput, TheSameRunWritesTheSameFiles) {
  TempDirectory dir;
  for (const char* name : {"a", "b"}) {
    ProcessResult run = RunProcess(
        {CAPTURE_TOOL, "--seed", "3", "--key", "esc@300", (dir.path / name).string()}, dir.path);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  std::set<std::string> frames = Names(dir.path / "a" / "frames");
  EXPECT_EQ(frames, Names(dir.path / "b" / "frames"));
  // Keeps the comparison from passing on two empty or very short runs.
  EXPECT_GT(frames.size(), 400u);
  for (const std::string& frame : frames) {
    ASSERT_EQ(ReadText(dir.path / "a" / "frames" / frame),
              ReadText(dir.path / "b" / "frames" / frame))
        << frame;
  }
  for (const char* file : {"timeline.tsv", "audio.wav"}) {
    EXPECT_EQ(ReadText(dir.path / "a" / file), ReadText(dir.path / "b" / file)) << file;
  }
}

// The tool in a private mount namespace, writing to a tmpfs of the given size that is already
// nearly full; what it leaves there is copied to dir/saved.
ProcessResult CaptureOnSmallDisk(const TempDirectory& dir, const std::string& size,
                                 const std::string& fill, const std::vector<std::string>& options) {
  // The tmpfs is visible only inside the namespace and vanishes with it, so its contents are
  // copied to saved, on the ordinary disk, before the shell exits.
  fs::create_directories(dir.path / "disk");
  fs::create_directories(dir.path / "saved");
  // The status is kept before rm and cp can replace it. The tool comes in as $0 and its options as
  // "$@", so they need no quoting here.
  std::string command = "mount -t tmpfs -o size=" + size + " none disk && head -c " + fill +
                        " /dev/zero > disk/fill && \"$0\" \"$@\"; status=$?; rm disk/fill; " +
                        "cp -a disk/. saved/; exit $status";
  // -r makes the user root inside the new namespace, which is what allows the mount; -m keeps that
  // mount private.
  std::vector<std::string> args{"unshare", "-rm", "sh", "-c", command, CAPTURE_TOOL};
  args.insert(args.end(), options.begin(), options.end());
  return RunProcess(args, dir.path);
}

TEST(CaptureOutput, AFullDiskIsAFailureNamingTheFileAndLeavesNothingHalfWritten) {
  struct Case {
    std::string size, fill;
    std::vector<std::string> options;
    std::string file;  // the one named in the message
  };
  // The first disk has no room from the start, so not even the timeline fits. The second has 512k
  // left, enough for some frames but not for 200 ticks of them. The third has 1m, which the video
  // run has to exhaust.
  for (const Case& c : std::vector<Case>{
           {"64k", "64k", {"--no-frames", "disk/out", "--", "s"}, "disk/out/timeline.tsv"},
           {"1m", "512k", {"--ticks", "1-200", "disk/out", "--", "s"}, ".png: "},
           {"2m",
            "1m",
            {"--no-frames", "--video", "disk/v.mp4", "disk/out", "--", "s"},
            "disk/v.mp4"}}) {
    TempDirectory dir;
    ProcessResult run = CaptureOnSmallDisk(dir, c.size, c.fill, c.options);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    fs::path saved = dir.path / "saved";
    EXPECT_FALSE(fs::exists(saved / "v.mp4"));
    // Complete or absent: where it fits, the timeline ends with the run's exit through the
    // failure.
    fs::path timeline = saved / "out" / "timeline.tsv";
    if (c.file.ends_with("timeline.tsv")) {
      EXPECT_FALSE(fs::exists(timeline));
    } else if (fs::exists(timeline)) {
      EXPECT_TRUE(ReadText(timeline).ends_with("\texit 1\n")) << ReadText(timeline);
    }
    int frames = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(saved)) {
      std::string name = entry.path().filename().string();
      // Unfinished files have names that begin with a dot.
      EXPECT_NE(name[0], '.') << "a temporary file is left: " << entry.path();
      if (entry.path().extension() == ".png") {
        EXPECT_TRUE(ReadPng(ReadText(entry.path())).ended) << entry.path();
        ++frames;
      }
    }
    if (c.file == ".png: ") {
      // Shows that the disk filled up partway, so the check for complete PNGs had files to look
      // at.
      EXPECT_GT(frames, 0);
    }
  }
}

}  // namespace
