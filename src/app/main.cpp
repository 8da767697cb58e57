/*
 * Takes the live program from its arguments to an exit status. Bad usage or an unreadable replay
 * ends with 2 and a missing display with 1, before RunLive is reached. Otherwise the callback
 * given to RunLive plays the demo and keeps its record.
 */
#include <cstdio>
#include <string>

#include "app/host_options.h"
#include "app/live_records.h"
#include "app/program.h"
#include "app/record_file.h"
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
  if (!options.replay.empty()) {
    RunRecord replay;
    if (std::optional<std::string> fault = LoadRunRecord(options.replay, replay)) {
      std::fprintf(stderr, "quimbarone: %s\n", fault->c_str());
      return 2;
    }
    // The recorded arguments replace any typed tail, copied before the move below empties replay.
    options.tail = replay.arguments;
    options.live.replay = std::move(replay);
  }
  InstallSignalHandlers();
  // Before the music or any file: without a display there is nothing to play to.
  if (std::string why = ProbeDisplay(); !why.empty()) {
    ReportNoWindow(why);
    return 1;
  }
  // The moves are pointed to inside options, which must stay in place until RunLive returns.
  ProgramRun run{options.tail, options.live.replay ? &options.live.replay->moves : nullptr};
  return RunLive(options.live, [&](Backend& backend) {
    RunRecord record;
    int status = RunProgram(backend, run, &record);
    // A failed --record turns status 0 into 1; a nonzero status stands.
    if (!KeepRunRecord(record, options.record) && status == 0) status = 1;
    return status;
  });
}
