/*
 * Plays the demo once on the given backend. The backend, command tail, schedule moves, heap and
 * display are state shared with the demo, so they are set before it starts. Afterwards the music
 * stops, the record is closed and the backend is detached last.
 */
#include "app/program.h"

#include <optional>
#include <string>

#include "demo/driver.h"
#include "machine/clock.h"
#include "machine/command_line.h"
#include "machine/display.h"
#include "machine/exit.h"
#include "machine/heap.h"
#include "machine/player.h"
#include "machine/timeline.h"
#include "screen/pages.h"
#include "setup/assets.h"
#include "setup/music.h"

int RunProgram(Backend& backend, const ProgramRun& run, RunRecord* record) {
  UseBackend(&backend);
  SetCommandTail(run.arguments);
  BeginRunRecord(run.arguments);
  FollowScheduleMoves(run.moves ? std::optional(*run.moves) : std::nullopt);
  HeapReset();
  ResetDisplay();
  int status = 0;
  try {
    InitScreenLayer();
    StartMusic();
    DecodeAssets();
    RunDemo();
  } catch (const ProgramExit& exit) {
    // An exit thrown from any depth lands here, so it shares the clean-up below with a plain
    // return.
    status = exit.status;
  }
  StopPlayback();
  DeleteLeftModuleFile();
  Announce("exit " + std::to_string(status));
  RunRecord done = EndRunRecord(TicksPassed(), status);
  if (record) *record = std::move(done);
  FollowScheduleMoves(std::nullopt);
  ResetDisplay();
  UseBackend(nullptr);
  return status;
}
