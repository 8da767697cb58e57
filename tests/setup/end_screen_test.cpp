/*
 * Ends the program with Esc at tick 1 and checks what is left: the text screen, the printed text
 * and the fading sound. The first test runs it in this process on a virtual backend, whose latch
 * callback keeps the latest text frame. The other two start the capture tool through EscAtTick1,
 * which gathers the timeline and any audio.wav from a temporary directory into an EndRun.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "host/virtual/virtual_backend.h"
#include "machine/backend.h"
#include "machine/display.h"
#include "support/subprocess.h"
#include "support/tune.h"
#include "support/virtual_machine.h"

namespace {

namespace fs = std::filesystem;

// For a blank row the search finds nothing and gives npos; adding 1 wraps it to 0, so the result
// is empty.
std::string Row(const TextScreen& text, int row) {
  std::string line(text.cells.begin() + row * TextColumns,
                   text.cells.begin() + (row + 1) * TextColumns);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(EndScreen, ShowsTheContactBlockWithTheCursorOnRow15AndPrintsIt) {
  for (const char* tail : {"", "s"}) {
    TextScreen shown{};
    VirtualOptions options;
    options.keys.emplace(1, std::vector<std::uint8_t>{27});
    options.onLatch = [&shown](const LatchedFrame& frame) {
      if (frame.textMode) shown = *frame.text;
    };
    auto backend = MakeVirtualBackend(std::move(options));
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunProgram(*backend, {tail}), 0);
    std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(Row(shown, 0), "Tamsin Orlbeck") << "tail \"" << tail << "\"";
    std::string block;
    for (int row = 0; row < 5; ++row) {
      std::string line = Row(shown, row);
      EXPECT_FALSE(line.empty()) << "row " << row + 1;
      EXPECT_LE(line.size(), 16u) << line;
      block += line + "\n";
    }
    for (int row = 5; row < TextRows; ++row) EXPECT_EQ(Row(shown, row), "") << "row " << row + 1;
    // Counted from 0, so this is row 15.
    EXPECT_EQ(shown.cursorRow, 14);
    EXPECT_EQ(shown.cursorColumn, 0);
    EXPECT_EQ(printed, block) << "tail \"" << tail << "\"";
  }
}

struct EndRun {
  ProcessResult process;
  std::int64_t fadeMilliseconds;  // from the text-mode switch to the exit
  bool audio;
  Wav wav;
};

EndRun EscAtTick1(const std::vector<std::string>& tail) {
  TempDirectory out;
  std::vector<std::string> args{CAPTURE_TOOL, "--no-frames", "--key", "27@1", out.path.string()};
  if (!tail.empty()) args.push_back("--");
  args.insert(args.end(), tail.begin(), tail.end());
  EndRun run{RunProcess(args, fs::current_path()), 0, false, {}};
  std::vector<std::string> timeline = Timeline(out.path);
  run.fadeMilliseconds =
      EventMilliseconds(timeline, "exit 0") - EventMilliseconds(timeline, "text-mode");
  run.audio = fs::exists(out.path / "audio.wav");
  if (run.audio) run.wav = ReadWav(out.path / "audio.wav");
  return run;
}

TEST(EndScreen, FadesTheMusicIn256StepsOf10MsDownToSilence) {
  EndRun run = EscAtTick1({});
  ASSERT_EQ(run.process.status, 0) << run.process.err;
  EXPECT_EQ(run.fadeMilliseconds, 2560);
  ASSERT_TRUE(run.audio);
  ASSERT_EQ(run.wav.rate, TuneRate);
  ASSERT_EQ(run.wav.channels, 1);
  ASSERT_EQ(run.wav.bits, 16);

  const std::vector<std::int16_t>& heard = run.wav.samples;
  // Samples in 10 ms: at a rate of 14000, for example, 140, which makes 35840 for the whole fade.
  constexpr std::size_t step = TuneRate / 100;
  constexpr std::size_t fade = 256 * step;
  // Without this the unsigned subtraction that gives start could wrap round.
  ASSERT_GT(heard.size(), fade);
  std::vector<std::int16_t> full;
  {
    VirtualMachine machine;
    full = RenderTune(heard.size());
  }
  ASSERT_EQ(full.size(), heard.size());
  // Two silent recordings would match as well, so the tune itself must be audible.
  EXPECT_GT(Rms(full), 1000);

  // The steps may start a sample early or late where a tick falls: their edges are not compared.
  std::size_t start = heard.size() - fade;
  std::size_t wrong = 0;
  for (std::size_t i = 0; i + 1 < start; ++i) wrong += heard[i] != full[i];
  EXPECT_EQ(wrong, 0u) << "before the fade";
  for (int level = 255; level >= 0; --level) {
    std::size_t first = start + static_cast<std::size_t>(255 - level) * step;
    // The first step is still at full volume: a gain of 256 gives back each sample as it was,
    // where 255 would already lower loud ones. At level 127 a sample of 1000 becomes (127000 +
    // 128) >> 8 = 496.
    int gain = level == 255 ? 256 : level;
    wrong = 0;
    for (std::size_t i = first + 1; i + 1 < first + step; ++i) {
      wrong += heard[i] != std::clamp((full[i] * gain + 128) >> 8, -32768, 32767);
    }
    EXPECT_EQ(wrong, 0u) << "at level " << level;
  }
  // The last step must be silent up to the very last sample, which the loop above leaves out.
  EXPECT_TRUE(
      std::all_of(heard.end() - step + 1, heard.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(EndScreen, WithoutMusicStillWaits2560MsAndWritesNoSound) {
  EndRun run = EscAtTick1({"s"});
  EXPECT_EQ(run.process.status, 0) << run.process.err;
  EXPECT_EQ(run.fadeMilliseconds, 2560);
  EXPECT_FALSE(run.audio);
}

}  // namespace
