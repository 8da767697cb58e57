// The remembered window: what is written is read back, and no other file is taken for it.
#include "host/live/window_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

// The states cover places left of and above the origin, both values of full screen and looks other
// than the default reading. A field added to the state needs its own comparison here, as the
// fields are compared one by one.
TEST(WindowState, WhatIsWrittenIsReadBack) {
  for (const WindowState& state :
       {WindowState{320, 60, 1280, 960, false}, WindowState{-1500, -20, 800, 600, true},
        WindowState{0, 0, 800, 600, false, Look::Whole},
        WindowState{0, 0, 800, 600, true, Look::Scanlines}}) {
    std::optional<WindowState> back = ParseWindowState(FormatWindowState(state));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, state.x);
    EXPECT_EQ(back->y, state.y);
    EXPECT_EQ(back->w, state.w);
    EXPECT_EQ(back->h, state.h);
    EXPECT_EQ(back->fullscreen, state.fullscreen);
    EXPECT_EQ(back->look, state.look);
  }
  // As the runs before the looks left it.
  std::optional<WindowState> old =
      ParseWindowState("quimbarone window 1\nsize 800 600\nplace 10 20\nfullscreen yes\n");
  // This text ends after the fullscreen line. The look line is therefore optional, and its absence
  // reads as Sharp, so that older files keep their size and place.
  ASSERT_TRUE(old);
  EXPECT_TRUE(old->fullscreen);
  EXPECT_EQ(old->look, Look::Sharp);
}

TEST(WindowState, AnyOtherTextIsNotOneOfOurs) {
  const std::string good = FormatWindowState({10, 20, 800, 600, false});
  // Each text is one step away from a good one: cut short, continued, a number too large for its
  // type or out of range, a stray space, an unknown word. The last is built with a length because
  // a plain literal would end at the NUL in its size line.
  for (const std::string& text : std::vector<std::string>{
           "",
           good.substr(0, good.size() - 1),
           good.substr(0, 30),
           good + "more\n",
           "quimbarone window 2\nsize 800 600\nplace 10 20\nfullscreen no\n",
           "quimbarone window 1\nsize 99999999999999999999 600\nplace 10 20\nfullscreen no\n",
           "quimbarone window 1\nsize 0 0\nplace 10 20\nfullscreen no\n",
           "quimbarone window 1\nsize -800 600\nplace 10 20\nfullscreen no\n",
           "quimbarone window 1\nsize 800 600\nplace 10 2147483647\nfullscreen no\n",
           "quimbarone window 1\nsize 800 600 \nplace 10 20\nfullscreen no\n",
           "quimbarone window 1\nsize 800 600\nplace 10 20\nfullscreen maybe\n",
           "quimbarone window 1\nsize 800 600\nplace 10 20\nfullscreen no\nlook crt\n",
           "quimbarone window 1\nsize 800 600\nplace 10 20\nfullscreen no\nlook whole",
           "quimbarone window 1\nsize 800 600\nplace 10 20\nfullscreen no\nlook whole\nx\n",
           "quimbarone window 1\nsize 800 600\nplace 10 20\nfullscreen nolook whole\n",
           std::string("quimbarone window 1\nsize 800\0 600\nplace 10 20\nfullscreen no\n", 61),
       }) {
    EXPECT_FALSE(ParseWindowState(text)) << text;
  }
}

TEST(WindowState, AFileThatIsNotOursIsIgnoredWithoutWaitingAndReplacedOnSave) {
  TempDirectory top;
  fs::path state = top.path / "state" / "quimbarone" / "window";
  EXPECT_FALSE(LoadWindowState(state)) << "none yet";
  // Only the temporary folder exists so far, so the save has to make both folders above the file,
  // and the innermost with mode 0700.
  SaveWindowState(state, {10, 20, 800, 600, true});
  struct stat facts {};
  ASSERT_EQ(stat(state.parent_path().c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0700u) << "a state folder is the user's alone";
  ASSERT_TRUE(LoadWindowState(state));
  EXPECT_TRUE(LoadWindowState(state)->fullscreen);

  // Garbage, a file too large to be ours, a folder and a pipe that no one writes to.
  std::ofstream(state) << "\x7f"
                          "ELF garbage";
  EXPECT_FALSE(LoadWindowState(state));
  std::ofstream(state) << std::string(1 << 20, 'x');
  // A megabyte of text must be turned down as the garbage was, with no state returned.
  EXPECT_FALSE(LoadWindowState(state));
  fs::remove(state);
  fs::create_directory(state);
  EXPECT_FALSE(LoadWindowState(state));
  fs::remove(state);
  // Opening a pipe for reading normally blocks until someone opens it for writing. No one does
  // here, so a loader that waited would hang the test rather than fail it.
  ASSERT_EQ(mkfifo(state.c_str(), 0600), 0);
  EXPECT_FALSE(LoadWindowState(state));
  // The pipe is still in place. Opening it to write would block too, for want of a reader, so the
  // save has to put a new file in its place.
  SaveWindowState(state, {10, 20, 1024, 768, false});
  EXPECT_TRUE(fs::is_regular_file(state)) << "the pipe is replaced";
  ASSERT_TRUE(LoadWindowState(state));
  EXPECT_EQ(LoadWindowState(state)->w, 1024);
}

// A folder where the file goes is the user's: said once when it is found, and left as it was
// by the save at the end.
TEST(WindowState, AFolderInItsPlaceIsSaidOnceAndLeftAsItIs) {
  TempDirectory top;
  fs::path state = top.path / "quimbarone" / "window";
  fs::create_directories(state);
  std::ofstream(state / "notes") << "mine";
  // The capture spans both the load and the save, and the whole output is compared below, so a
  // second message from the save would fail the test.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadWindowState(state));
  SaveWindowState(state, {10, 20, 800, 600, false});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quimbarone: " + state.string() +
                " is a folder: it is left as it is, and the window is not remembered\n");
  EXPECT_EQ(ReadText(state / "notes"), "mine");
  // The state's parent is listed because a temporary file written beside the target would stay
  // there if the save gave up halfway.
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(top.path / "quimbarone")) {
    left.push_back(entry.path());
  }
  EXPECT_EQ(left, std::vector<fs::path>{state}) << "no temporary file left";
}

}  // namespace
