/*
 * Runs the demo from command tail to exit status, catching ProgramExit so that playback stops and
 * a left module file is deleted on that way out too.
 */
#include "setup/program.h"

#include <string>

#include "demo/driver.h"
#include "platform/backend.h"
#include "platform/command_line.h"
#include "platform/events.h"
#include "platform/exit.h"
#include "platform/heap.h"
#include "platform/module_player.h"
#include "screen/pages.h"
#include "setup/assets.h"
#include "setup/music.h"

int RunProgram(std::string commandTail) {
  SetCommandTail(std::move(commandTail));
  HeapReset();
  ResetDisplay();
  int status = 0;
  try {
    // Must precede DecodeAssets, which clears the Screen set here.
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
  return status;
}
