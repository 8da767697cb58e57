#include "setup/end_screen.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "machine/clock.h"
#include "machine/display.h"
#include "machine/exit.h"
#include "machine/player.h"
#include "os/console.h"
#include "screen/pages.h"
#include "setup/music.h"

namespace {

constexpr std::string_view NameLine = "Tamsin Orlbeck";
constexpr std::string_view StreetLine = "14 Larchmere Row";
constexpr std::string_view TownLine = "Quellbrook";
constexpr std::string_view PostcodeLine = "QB7 2LX";
constexpr std::string_view TelephoneLine = "Tel. 0555 281904";

constexpr std::array ContactLines{NameLine, StreetLine, TownLine, PostcodeLine, TelephoneLine};

}  // namespace

void EndScreen() {
  SetTextMode();
  for (std::string_view line : ContactLines) {
    TextWrite(line);
    TextLineEnd();
  }
  // Whatever is written after the program ends starts on row 15.
  TextSetCursor(14, 0);

  for (std::int16_t FadeLevel = 255; FadeLevel >= 0; --FadeLevel) {
    if (MusicEnabled == 1) {
      auto v = static_cast<std::uint8_t>(FadeLevel);
      SetVolume(v, v, v, v);
    }
    Pause(10);
  }
  if (MusicEnabled == 1) StopPlayback();

  // The window closes with the program; the terminal keeps the block. A block that does not
  // arrive (a full disk, a closed pipe) is a failure, not a normal end; but a windowed program
  // started from a menu has no output for it at all.
  if (StdoutLeadsNowhere()) ExitProgram(0);
  std::string block;
  for (std::string_view line : ContactLines) {
    block += line;
    block += '\n';
  }
  if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size() ||
      std::fflush(stdout) != 0) {
    int code = errno;
    RuntimeError(code, std::string("EndScreen: cannot write to stdout: ") + std::strerror(code));
  }
  ExitProgram(0);
}
