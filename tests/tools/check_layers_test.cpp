// The layer check fails a tree for each way an include can cross the layers, and passes the
// includes each layer may make.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

// Each row of the test's table becomes a source tree of its own, holding one file with one
// include, and the layer checker runs on that tree as a child process. Its exit status is compared
// with the verdict in the row, and for a refused include its output must also name the offending
// line. Rows share nothing, so they can be added or reordered freely.
struct Case {
  // Relative to the tree's root. The leading directories tell the checker which layer the file
  // belongs to, and the same text is looked for in its output.
  const char* file;
  // Carries its own quotes or angle brackets, since it is pasted straight after #include and both
  // forms are tested.
  const char* include;
  bool allowed;
};

TEST(CheckLayers, FailsEveryIncludeThatRunsUpOrBringsALibraryIn) {
  const std::vector<Case> cases{
      {"demo/scenes/wipes.cpp", "<SDL.h>", false},
      {"setup/music.cpp", "<SDL2/SDL.h>", false},
      {"machine/clock.cpp", "<xmp.h>", false},
      {"screen/draw.cpp", "<alsa/asoundlib.h>", false},
      {"app/main.cpp", "<X11/Xlib.h>", false},
      {"setup/assets.cpp", "<png.h>", false},
      {"app/web_main.cpp", "<emscripten.h>", false},
      {"machine/display.cpp", "\"screen/pages.h\"", false},
      {"screen/pages.cpp", "\"setup/assets.h\"", false},
      {"setup/music.cpp", "\"demo/driver.h\"", false},
      {"demo/driver.cpp", "\"app/program.h\"", false},
      {"demo/driver.cpp", "\"host/live/key_map.h\"", false},
      {"setup/end_screen.cpp", "\"image/png.h\"", false},
      {"capture/options.cpp", "<png.h>", false},
      {"image/png.cpp", "\"screen/pages.h\"", false},
      {"host/virtual/virtual_backend.cpp", "\"image/png.h\"", false},
      {"host/live/live_backend.cpp", "\"host/audio/module_mixer.h\"", false},
      {"host/virtual/virtual_backend.cpp", "\"screen/pages.h\"", false},
      {"capture/options.cpp", "\"host/live/live_backend.h\"", false},
      {"demo/scenes/wipes.cpp", "\"../../app/program.h\"", false},
      {"machine/clock.cpp", "<demo/driver.h>", false},
      {"host/live/live_backend.cpp", "<machine/clock.h>", false},
      {"setup/music.cpp", "<zlib.h>", false},
      {"demo/driver.cpp", "\"SDL.h\"", false},
      {"capture/png.cpp", "<jpeglib.h>", false},
      {"app/program.cpp", "\"host/live/live_backend.h\"", false},
      {"app/program.cpp", "\"host/web/web_backend.h\"", false},
      {"setup/music.cpp", "<windows.h>", false},
      {"os/posix/files.cpp", "<windows.h>", false},
      {"os/files.cpp", "\"machine/clock.h\"", false},
      {"host/live/live_backend.cpp", "<SDL.h>", true},
      {"host/live/window_show.cpp", "<X11/Xlib.h>", true},
      {"host/audio/module_mixer.cpp", "<xmp.h>", true},
      {"image/png.cpp", "<png.h>", true},
      {"host/live/screenshot.cpp", "\"image/png.h\"", true},
      {"capture/capture_run.cpp", "\"image/png.h\"", true},
      {"host/web/web_backend.cpp", "<emscripten/html5.h>", true},
      {"app/web_main.cpp", "\"host/web/web_backend.h\"", true},
      {"demo/scenes/wipes.cpp", "\"setup/assets.h\"", true},
      {"setup/music.cpp", "\"machine/player.h\"", true},
      {"setup/music.cpp", "\"os/files.h\"", true},
      {"os/windows/files.cpp", "<windows.h>", true},
      {"app/main.cpp", "\"host/live/live_backend.h\"", true},
      {"capture/capture_main.cpp", "\"app/program.h\"", true},
      {"demo/scenes/wipes.cpp", "\"../driver.h\"", true},
      {"setup/music.cpp", "<sys/file.h>", false},
      {"capture/video.cpp", "<spawn.h>", false},
      {"os/windows/files.cpp", "<unistd.h>", false},
      {"os/posix/files.cpp", "<sys/file.h>", true},
      {"os/linux/process.cpp", "<sys/prctl.h>", true},
      {"os/linux/process.cpp", "<unistd.h>", true},
      {"os/linux/files.cpp", "<fcntl.h>", true},
      {"os/freebsd/process.cpp", "<sys/procctl.h>", true},
      {"os/freebsd/process.cpp", "<SDL.h>", false},
      {"os/linux/files.cpp", "<windows.h>", false},
      {"os/posix/process.cpp", "<sys/prctl.h>", false},
      {"os/windows/timers.cpp", "<sys/prctl.h>", false},
      {"host/live/live_backend.cpp", "<unistd.h>", true},
      {"capture/png.cpp", "<stdio.h>", true},
      {"machine/clock.cpp", "<chrono>", true},
      {"host/live/scaler.cpp", "<emmintrin.h>", true},
      {"host/actions/host_actions.cpp", "<SDL.h>", false},
      {"host/actions/host_actions.cpp", "<unistd.h>", false},
      {"host/actions/host_actions.cpp", "\"os/files.h\"", false},
      {"host/actions/host_actions.cpp", "\"host/live/key_map.h\"", false},
      {"host/actions/host_actions.cpp", "\"machine/scan_codes.h\"", true},
      {"host/live/key_map.cpp", "\"host/actions/host_actions.h\"", true},
      {"host/web/key_map.cpp", "\"host/actions/host_actions.h\"", true},
      {"app/host_options.cpp", "\"host/actions/host_actions.h\"", true},
  };
  for (const Case& c : cases) {
    // A fresh tree for each row, removed at the end of the pass, so that an earlier refused
    // include can't decide this row's status.
    TempDirectory tree;
    fs::path file = tree.path / c.file;
    // An ofstream creates the file but not its missing parent directories.
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#include <cstdint>\n#include " << c.include << "\n";
    ProcessResult check = RunProcess({SOURCE_DIR "/tools/check-layers", tree.path.string()}, "/");
    // A checker that could not be started or was killed by a signal gives -1, which fails both
    // kinds of row.
    EXPECT_EQ(check.status, c.allowed ? 0 : 1) << c.file << " " << c.include << "\n" << check.out;
    if (!c.allowed) {
      // For machine/clock.cpp the output must contain "machine/clock.cpp:2:", so a status of 1 for
      // some other reason is not enough.
      EXPECT_NE(check.out.find(std::string(c.file) + ":2:"), std::string::npos) << check.out;
    }
  }
}

}  // namespace
