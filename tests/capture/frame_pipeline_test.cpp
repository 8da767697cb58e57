// The capture tool's pool of frames: every frame handed on in tick order, with what was made of
// it, and no more video frames in memory at once than their size allows.
#include "capture/frame_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "capture/video_pixels.h"

namespace {

constexpr std::size_t MB = 1 << 20;

// The frames in work and what they make fit well within the tool's 300 MB at every size up to
// 7680x4320; yet at the default sizes each thread has a frame to make.
TEST(FramePipeline, FramesInWorkFitTheMemoryAtAnySizeAndKeepEveryThreadBusyAtTheDefault) {
  struct Case {
    int width, height;
    bool lossless;
  };
  for (unsigned threads : {1u, 8u, 15u, 64u}) {
    for (const Case& c : std::vector<Case>{{960, 720, false},
                                           {1600, 1200, true},
                                           {2880, 2160, false},
                                           {2880, 2160, true},
                                           {7680, 4320, false},
                                           {7680, 4320, true}}) {
      std::size_t bytes = VideoFrameBytes(c.width, c.height, c.lossless);
      std::size_t frames = FramesInWork(bytes, threads);
      EXPECT_GE(frames, 2u) << c.width << "x" << c.height << " on " << threads;
      EXPECT_LE(frames * bytes, 270 * MB) << c.width << "x" << c.height << " on " << threads;
    }
    EXPECT_GE(FramesInWork(VideoFrameBytes(960, 720, false), threads), threads);
    EXPECT_GE(FramesInWork(0, threads), threads);
  }
}

LatchedFrame Latched(std::int64_t tick, std::vector<std::uint8_t>& pixels, const Palette& palette) {
  pixels.assign(ScreenBytes, static_cast<std::uint8_t>(tick));
  return {tick, false, pixels.data(), &palette, nullptr};
}

// Frames that take uneven times to make come out in tick order, each with what was made of it
// and none dropped; with 7680x4320 lossless frames, no more than two are made or waiting at once,
// in no more than two buffers.
TEST(FramePipeline, HandsOnEveryFrameInOrderWithWhatWasMadeOfItAndFewLargeFramesAtOnce) {
  for (std::size_t madeBytes : {std::size_t{0}, VideoFrameBytes(7680, 4320, true)}) {
    std::size_t most = FramesInWork(madeBytes, std::max(1u, std::thread::hardware_concurrency()));
    std::mutex mutex;
    int inWork = 0, mostInWork = 0;
    std::set<const void*> buffers;
    std::vector<std::int64_t> handedOn;
    bool allMatched = true;
    FramePipeline pipeline(
        [&](const HeldFrame& frame, std::vector<std::uint8_t>& made, WorkRoom&) {
          {
            std::lock_guard lock(mutex);
            mostInWork = std::max(mostInWork, ++inWork);
            buffers.insert(&made);
          }
          std::this_thread::sleep_for(std::chrono::microseconds(frame.tick % 7 * 300));
          // A few bytes stand for the frame: the test holds no 133 MB.
          made.assign(16, frame.pixels[0]);
          return std::string();
        },
        [&](const HeldFrame& frame, std::span<const std::uint8_t> made) {
          std::lock_guard lock(mutex);
          handedOn.push_back(frame.tick);
          allMatched &= made.size() == 16 && made[0] == static_cast<std::uint8_t>(frame.tick);
          --inWork;
          return std::string();
        },
        madeBytes);
    std::vector<std::uint8_t> pixels;
    Palette palette{};
    for (std::int64_t tick = 1; tick <= 60; ++tick) pipeline.Submit(Latched(tick, pixels, palette));
    pipeline.Finish([](std::int64_t) {});
    EXPECT_EQ(pipeline.Failure(), "");
    std::vector<std::int64_t> ticks(60);
    for (std::size_t i = 0; i < ticks.size(); ++i) ticks[i] = static_cast<std::int64_t>(i) + 1;
    EXPECT_EQ(handedOn, ticks) << madeBytes;
    EXPECT_TRUE(allMatched) << madeBytes;
    EXPECT_LE(static_cast<std::size_t>(mostInWork), most) << madeBytes;
    EXPECT_LE(buffers.size(), most) << madeBytes;
    if (madeBytes > 0) {
      EXPECT_EQ(most, 2u);
    }
  }
}

}  // namespace
