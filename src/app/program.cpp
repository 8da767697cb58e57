/*
 * Carries one run from a reset machine to its exit status. A ProgramExit thrown during start-up or
 * the demo meets the normal return at the same clean-up.
 */
#include "app/program.h"

#include <string>

#include "demo/driver.h"
#include "machine/command_line.h"
#include "machine/display.h"
#include "machine/exit.h"
#include "machine/heap.h"
#include "machine/player.h"
#include "machine/timeline.h"
#include "screen/pages.h"
#include "setup/assets.h"
#include "setup/music.h"

int RunProgram(Backend& backend, std::string commandTail) {
  UseBackend(&backend);
  SetCommandTail(std::move(commandTail));
  HeapReset();
  ResetDisplay();
  int status = 0;
  try {
    InitScreenLayer();
    StartMusic();
    DecodeAssets();
    RunDemo();
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  StopPlayback();
  DeleteLeftModuleFile();
  Announce("exit " + std::to_string(status));
  ResetDisplay();
  // Comes last, so the steps above still have the backend set.
  UseBackend(nullptr);
  return status;
}
