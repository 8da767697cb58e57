#include "setup/end_screen.h"

#include "platform/exit.h"
#include "screen/pages.h"

void EndScreen() {
  SetTextMode();
  ExitProgram(0);
}
