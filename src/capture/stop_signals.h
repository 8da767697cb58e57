#pragma once

// The signals that end the program, seen by the tool as well: during the run the program's own
// handlers end the run, and after it, while the frames are finished and ffmpeg completes the
// video, the tool stops them itself. Call after the program's handlers are in place; signals
// left ignored stay ignored.
void WatchStopSignals();
// The signal that came, or 0.
int StopSignal();
