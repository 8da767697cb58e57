// The capture tool's --video: the latched frames in full colour, every tick's frame, the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/clock.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

std::string Tick(std::int64_t tick) {
  char name[16];
  std::snprintf(name, sizeof name, "%06lld", static_cast<long long>(tick));
  return name;
}

// Every frame of a video or picture, decoded by ffmpeg to RGB, each once: WebM's millisecond
// times would otherwise make ffmpeg repeat one for an even rate.
std::string DecodeRgb(const fs::path& file) {
  ProcessResult decoded = RunProcess({"ffmpeg", "-v", "error", "-i", file.string(), "-fps_mode",
                                      "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                                     "/");
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  return decoded.out;
}

std::string Probe(const fs::path& file, const std::string& entries) {
  return RunProcess({"ffprobe", "-v", "error", "-count_frames", "-show_entries", entries, "-of",
                     "compact", file.string()},
                    "/")
      .out;
}

double Field(const std::string& probe, const std::string& stream, const std::string& name) {
  std::size_t at = probe.find("codec_type=" + stream);
  if (at == std::string::npos) return -1;
  at = probe.find(name + "=", at);
  return at == std::string::npos ? -1 : std::atof(probe.c_str() + at + name.size() + 1);
}

// Box-filtered to 320x200, from a width x height RGB picture.
std::vector<double> To320x200(const unsigned char* rgb, int width, int height) {
  std::vector<double> out(320 * 200 * 3, 0.0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A source pixel spreads over the target pixels it overlaps, by area.
      double y0 = y * 200.0 / height, y1 = (y + 1) * 200.0 / height;
      double x0 = x * 320.0 / width, x1 = (x + 1) * 320.0 / width;
      for (int ty = static_cast<int>(y0); ty < std::ceil(y1) && ty < 200; ++ty) {
        double dy = std::min<double>(y1, ty + 1) - std::max<double>(y0, ty);
        for (int tx = static_cast<int>(x0); tx < std::ceil(x1) && tx < 320; ++tx) {
          double dx = std::min<double>(x1, tx + 1) - std::max<double>(x0, tx);
          for (int c = 0; c < 3; ++c) {
            out[(ty * 320 + tx) * 3 + c] += dx * dy * rgb[(y * width + x) * 3 + c];
          }
        }
      }
    }
  }
  return out;
}

// Where a frame's picture is, and its size.
struct Frame {
  int width = 960, height = 720;
  int x = 0, y = 0, pictureWidth = 960, pictureHeight = 720;
};

// The mean difference, in levels, between a video's 16 frames from tick first on, their pictures
// brought back to 320x200, and the PNG frames of the same ticks.
double MeanError(const fs::path& video, const fs::path& pngs, int first, Frame f = {}) {
  std::string frames = DecodeRgb(video);
  std::size_t frameBytes = static_cast<std::size_t>(f.width) * f.height * 3;
  if (frames.size() != 16 * frameBytes) {
    ADD_FAILURE() << video << " holds " << frames.size() / frameBytes << " frames";
    return 1e9;
  }
  double error = 0;
  for (int i = 0; i < 16; ++i) {
    std::string png = DecodeRgb(pngs / (Tick(first + i) + ".png"));
    if (png.size() != 320u * 200 * 3) {
      ADD_FAILURE() << "tick " << first + i << " is no graphics tick";
      return 1e9;
    }
    std::vector<unsigned char> picture;
    for (int y = f.y; y < f.y + f.pictureHeight; ++y) {
      const char* row =
          frames.data() + i * frameBytes + (static_cast<std::size_t>(y) * f.width + f.x) * 3;
      picture.insert(picture.end(), row, row + f.pictureWidth * 3);
    }
    std::vector<double> shown = To320x200(picture.data(), f.pictureWidth, f.pictureHeight);
    for (std::size_t v = 0; v < shown.size(); ++v) {
      error += std::abs(shown[v] - static_cast<unsigned char>(png[v]));
    }
  }
  error /= 16.0 * 320 * 200 * 3;
  std::printf("%s from tick %d: mean error %.2f levels\n", video.filename().c_str(), first, error);
  return error;
}

ProcessResult Capture(const TempDirectory& out, std::vector<std::string> options) {
  options.insert(options.begin(), CAPTURE_TOOL);
  options.push_back((out.path / "capture").string());
  return RunProcess(options, out.path);
}

TEST(CaptureVideo, Mp4AndWebmShowTheFramesColoursWithinThreeLevels) {
  TempDirectory out;
  // The picture slide's first ticks and the ripple's: palette art with many shades.
  for (const char* name : {"demo.mp4", "demo.webm"}) {
    for (const char* ticks : {"590-605", "1400-1415"}) {
      fs::path video = out.path / name;
      ProcessResult run = Capture(out, {"--ticks", ticks, "--video", video.string()});
      ASSERT_EQ(run.status, 0) << run.err;
      std::string probe = Probe(video, "stream=codec_type,width,height,pix_fmt,sample_rate");
      EXPECT_NE(probe.find("codec_type=video|width=960|height=720|pix_fmt=yuv420p"),
                std::string::npos)
          << probe;
      EXPECT_EQ(Field(probe, "audio", "sample_rate"), 48000) << probe;
      if (video.extension() == ".mp4") {
        // The index comes first, for playing while loading.
        std::string bytes = ReadText(video);
        EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
      }
      EXPECT_LT(MeanError(video, out.path / "capture" / "frames", std::atoi(ticks)), 3.0)
          << name << " " << ticks;
    }
  }
}

// --size for the upload sites: every tick's frame at that size, the picture 4:3 within the
// colour bound, between black bars when the size is wider.
TEST(CaptureVideo, ASizeForUploadKeepsEveryFrameAndThePicture4To3BetweenBlackBars) {
  TempDirectory out;
  fs::path video = out.path / "upload.mp4";
  for (const Frame& f :
       {Frame{1440, 1080, 0, 0, 1440, 1080}, Frame{1920, 1080, 240, 0, 1440, 1080}}) {
    std::string size = std::to_string(f.width) + "x" + std::to_string(f.height);
    ProcessResult run =
        Capture(out, {"--ticks", "590-605", "--size", size, "--video", video.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string probe =
        Probe(video, "stream=codec_type,codec_name,width,height,pix_fmt,nb_read_frames");
    EXPECT_NE(probe.find("codec_name=h264|codec_type=video|width=" + std::to_string(f.width) +
                         "|height=" + std::to_string(f.height) + "|pix_fmt=yuv420p"),
              std::string::npos)
        << probe;
    EXPECT_EQ(Field(probe, "video", "nb_read_frames"), 16) << probe;
    EXPECT_LT(MeanError(video, out.path / "capture" / "frames", 590, f), 3.0) << size;
    // The bars, a few pixels clear of the picture's edge, where the encoder may blur it.
    std::string frames = DecodeRgb(video);
    int brightest = 0;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        if (x >= f.x - 4 && x < f.x + f.pictureWidth + 4) continue;
        for (int c = 0; c < 3; ++c) {
          brightest = std::max(brightest,
                               static_cast<int>(static_cast<unsigned char>(
                                   frames[(static_cast<std::size_t>(y) * f.width + x) * 3 + c])));
        }
      }
    }
    EXPECT_LE(brightest, 2) << size << ": the bars are black";
  }
}

TEST(CaptureVideo, MkvDecodesToTheLatchedPixelsAndAudioWavsSamples) {
  TempDirectory out;
  fs::path video = out.path / "demo.mkv";
  ProcessResult run = Capture(out, {"--ticks", "580-600", "--video", video.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string probe = Probe(video, "stream=codec_type,codec_name,width,height,sample_rate");
  EXPECT_NE(probe.find("codec_name=ffv1|codec_type=video|width=1600|height=1200"),
            std::string::npos)
      << probe;
  EXPECT_NE(probe.find("codec_name=flac|codec_type=audio"), std::string::npos) << probe;
  // The sound of the same ticks, sample for sample at the mixer's rate.
  Wav wav = ReadWav(out.path / "capture" / "audio.wav");
  EXPECT_EQ(Field(probe, "audio", "sample_rate"), wav.rate) << probe;
  ProcessResult sound = RunProcess(
      {"ffmpeg", "-v", "error", "-i", video.string(), "-map", "0:a", "-f", "s16le", "-"}, "/");
  ASSERT_EQ(sound.status, 0) << sound.err;
  auto first = static_cast<std::size_t>(TickSample(580, wav.rate));
  auto end = static_cast<std::size_t>(TickSample(601, wav.rate));
  ASSERT_LE(end, wav.samples.size());
  std::vector<std::int16_t> decoded(sound.out.size() / 2);
  std::memcpy(decoded.data(), sound.out.data(), decoded.size() * 2);
  EXPECT_TRUE(decoded ==
              std::vector<std::int16_t>(wav.samples.begin() + first, wav.samples.begin() + end))
      << decoded.size() << " samples decoded of " << end - first;
  std::string frames = DecodeRgb(video);
  std::size_t frameBytes = 1600 * 1200 * 3;
  ASSERT_EQ(frames.size(), 21 * frameBytes);
  for (int i = 0; i < 21; ++i) {
    std::string png = DecodeRgb(out.path / "capture" / "frames" / (Tick(580 + i) + ".png"));
    ASSERT_EQ(png.size(), 320u * 200 * 3) << "tick " << 580 + i << " is a graphics tick";
    // Each pixel is a block of 5 x 6 of exactly its colour.
    int wrong = 0;
    for (int y = 0; y < 1200; ++y) {
      for (int x = 0; x < 1600; ++x) {
        for (int c = 0; c < 3; ++c) {
          wrong += frames[i * frameBytes + (y * 1600 + x) * 3 + c] !=
                   png[((y / 6) * 320 + x / 5) * 3 + c];
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "tick " << 580 + i;
  }
}

// The video begins with tick 1, and so does its sound: what plays before tick 1 stays out, and
// silence fills the last ticks where the music ends before them.
TEST(CaptureVideo, AWholeRunsMkvSoundIsAudioWavFromTick1sFirstSampleThenSilence) {
  TempDirectory out;
  fs::path video = out.path / "demo.mkv";
  ProcessResult run = Capture(out, {"--no-frames", "--size", "96x72", "--video", video.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string timeline = ReadText(out.path / "capture" / "timeline.tsv");
  std::size_t exit = timeline.rfind('\n', timeline.size() - 2) + 1;
  std::int64_t last = std::stoll(timeline.substr(exit));
  Wav wav = ReadWav(out.path / "capture" / "audio.wav");
  ProcessResult sound = RunProcess(
      {"ffmpeg", "-v", "error", "-i", video.string(), "-map", "0:a", "-f", "s16le", "-"}, "/");
  ASSERT_EQ(sound.status, 0) << sound.err;
  std::vector<std::int16_t> decoded(sound.out.size() / 2);
  std::memcpy(decoded.data(), sound.out.data(), decoded.size() * 2);
  auto first = static_cast<std::size_t>(TickSample(1, wav.rate));
  std::vector<std::int16_t> expected(wav.samples.begin() + static_cast<std::ptrdiff_t>(first),
                                     wav.samples.end());
  ASSERT_LT(expected.size(), static_cast<std::size_t>(TickSample(last + 1, wav.rate)) - first);
  expected.resize(static_cast<std::size_t>(TickSample(last + 1, wav.rate)) - first, 0);
  EXPECT_TRUE(decoded == expected) << decoded.size() << " samples decoded of " << expected.size()
                                   << ", from sample " << first << " of " << wav.samples.size();
}

TEST(CaptureVideo, EachContainerGetsItsCodecsWithinABound) {
  struct Case {
    std::string file, video, audio;
  };
  for (const Case& c : std::vector<Case>{
           {"v.MOV", "h264", "aac"}, {"v.m4v", "h264", "aac"}, {"v.webm", "vp9", "opus"}}) {
    TempDirectory out;
    fs::path video = out.path / c.file;
    BackgroundProcess run({CAPTURE_TOOL, "--no-frames", "--ticks", "1-20", "--video",
                           video.string(), (out.path / "capture").string()},
                          out.path);
    ProcessResult result = run.Wait(std::chrono::seconds(60));
    ASSERT_EQ(result.status, 0) << c.file << "\n" << result.err;
    std::string probe = Probe(video, "stream=codec_type,codec_name,nb_read_frames");
    EXPECT_NE(probe.find("codec_name=" + c.video + "|codec_type=video"), std::string::npos)
        << probe;
    EXPECT_EQ(Field(probe, "video", "nb_read_frames"), 20) << probe;
    EXPECT_NE(probe.find("codec_name=" + c.audio + "|codec_type=audio"), std::string::npos)
        << probe;
  }
}

TEST(CaptureVideo, ARunThatGivesTheVideoNoFrameFailsAndLeavesNone) {
  // 35 ticks last 0.499 s: no frame at one a second. A run that ends before the range begins.
  for (const std::vector<std::string>& c : std::vector<std::vector<std::string>>{
           {"--fps", "1", "--ticks", "1-35"}, {"--key", "esc@5", "--ticks", "900-1000"}}) {
    TempDirectory out;
    fs::path video = out.path / "fx.mp4";
    std::vector<std::string> options{"--no-frames", "--video", video.string()};
    options.insert(options.end(), c.begin(), c.end());
    ProcessResult run = Capture(out, options);
    EXPECT_EQ(run.status, 1) << testing::PrintToString(c) << run.err;
    EXPECT_NE(run.err.find("no frames for " + video.string()), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(video));
  }
  // 36 last 0.514 s: one.
  TempDirectory out;
  fs::path video = out.path / "fx.mp4";
  ProcessResult run =
      Capture(out, {"--no-frames", "--fps", "1", "--ticks", "1-36", "--video", video.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Field(Probe(video, "stream=codec_type,nb_read_frames"), "video", "nb_read_frames"), 1);
}

TEST(CaptureVideo, HoldsEveryTicksFrameOrItsLengthAtAnotherRate) {
  struct Case {
    std::string ticks;
    std::string fps;  // "" for the display's rate
    double frames;    // expected
  };
  constexpr double Tick = 1796.0 / 125875;
  // Graphics and text ticks; a run that ends before the range does.
  for (const Case& c : std::vector<Case>{{"1-20", "", 20},
                                         {"2880-2920", "", 41},
                                         {"1-100", "60", 100 * Tick * 60},
                                         {"1-1000", "30", 1000 * Tick * 30}}) {
    TempDirectory out;
    fs::path video = out.path / "demo.mp4";
    std::vector<std::string> options{"--no-frames", "--ticks", c.ticks, "--video", video.string()};
    if (!c.fps.empty()) options.insert(options.end(), {"--fps", c.fps});
    ProcessResult run = Capture(out, options);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string probe = Probe(video, "stream=codec_type,nb_read_frames,duration");
    double frames = Field(probe, "video", "nb_read_frames");
    if (c.fps.empty()) {
      EXPECT_EQ(frames, c.frames) << c.ticks << "\n" << probe;
    } else {
      EXPECT_NEAR(frames, c.frames, 1.0) << c.ticks << " at " << c.fps << "\n" << probe;
    }
    // The sound lasts as long, give or take the encoder's padding.
    EXPECT_NEAR(Field(probe, "audio", "duration"), Field(probe, "video", "duration"), 0.03)
        << probe;
    EXPECT_FALSE(fs::exists(out.path / "capture" / "frames"));
  }
}

}  // namespace
