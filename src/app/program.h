#pragma once
#include <string>
#include <vector>

#include "machine/backend.h"
#include "machine/run_record.h"

// How a run is to go beyond its backend: the demo's arguments, and for a replay the recorded
// moves of the schedule, which it then follows in place of the host's own lateness.
struct ProgramRun {
  std::string arguments;
  const std::vector<ScheduleMove>* moves = nullptr;
};

// The whole program on backend: start-up, the demo, and the one exit path that stops the music
// and closes the window. Returns the exit status; the run's record goes to record, where given.
int RunProgram(Backend& backend, const ProgramRun& run, RunRecord* record = nullptr);
