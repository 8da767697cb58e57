#include <cstdio>
#include <string>

#include "app/host_options.h"
#include "app/program.h"
#include "host/live/display_probe.h"
#include "host/live/live_backend.h"
#include "machine/display.h"
#include "machine/signals.h"
#include "os/console.h"

int main(int argc, char** argv) {
  AnswerRendererProbeIfAsked();
  UseParentConsole();
  KeepNewlines();
  HostOptions options = ParseHostOptions(ProgramArguments(argc, argv));
  if (!options.error.empty()) {
    std::fprintf(stderr, "quimbarone: %s; try --help\n", options.error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(HostUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::puts("quimbarone " QUIMBARONE_VERSION);
    return 0;
  }
  InstallSignalHandlers();
  // Before the music or any file: without a display there is nothing to play to.
  if (std::string why = ProbeDisplay(); !why.empty()) {
    ReportNoWindow(why);
    return 1;
  }
  return RunLive(options.live, [&](Backend& backend) { return RunProgram(backend, options.tail); });
}
