// What RenderVersion promises: a record plays the run it was made of only where the seeded
// captures are those of the program that made it. So the captures' digests are held here beside
// the version, and a change of any seeded capture fails until both are changed together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/virtual/run_record_text.h"
#include "support/captured.h"

namespace {

struct Seeded {
  std::vector<std::string> options;
  int status;
  std::size_t frames;
  std::uint64_t framesDigest;              // of each frame's file in tick order
  std::uint64_t audio, timeline, printed;  // audio.wav, timeline.tsv, stdout
};

// Render version 1's captures.
constexpr int DigestsVersion = 1;
const std::vector<Seeded> Captures{
    {{"--seed", "1"},
     0,
     3074,
     6530349281449972511u,
     13941344257638014916u,
     9827450351334055765u,
     4754916390723697233u},
    {{"--seed", "2"},
     0,
     3077,
     2280482088126065618u,
     13986290194295085807u,
     4351830529411991294u,
     4754916390723697233u},
    {{"--seed", "3"},
     0,
     3089,
     11142659569613602260u,
     14799545134144277077u,
     11317466897703263651u,
     4754916390723697233u},
    {{"--seed", "1", "--key", "27@700"},
     0,
     879,
     14104969645020217537u,
     1705614988956746132u,
     15093342206651662727u,
     4754916390723697233u},
};

TEST(RenderVersion, IsBumpedWithEverySeededCapturesChange) {
  const std::string bump =
      ": a seeded capture changed; bump RenderVersion (src/host/virtual/run_record_text.h) and "
      "put the new digests in this table beside it";
  ASSERT_EQ(RenderVersion, DigestsVersion)
      << "RenderVersion moved: put its seeded captures' digests in this table";
  TempDirectory dir;
  for (const Seeded& seeded : Captures) {
    Captured run = Capture(dir.path, "out", seeded.options);
    std::uint64_t frames = Digest("");
    for (const auto& [tick, digest] : run.Frames()) {
      frames = Digest(std::to_string(digest) + "\n", frames);
    }
    std::string name = testing::PrintToString(seeded.options);
    EXPECT_EQ(run.status, seeded.status) << name << bump;
    EXPECT_EQ(run.Frames().size(), seeded.frames) << name << bump;
    EXPECT_EQ(frames, seeded.framesDigest) << name << ": the frames" << bump;
    EXPECT_EQ(run.files["audio.wav"], seeded.audio) << name << ": audio.wav" << bump;
    EXPECT_EQ(run.files["timeline.tsv"], seeded.timeline) << name << ": timeline.tsv" << bump;
    EXPECT_EQ(Digest(run.out), seeded.printed) << name << ": stdout" << bump;
    std::filesystem::remove_all(dir.path / "out");
  }
}

}  // namespace
