#pragma once

// Each stop request from outside (os/stop.h: a signal, or Ctrl+C at a Windows console) ends the
// program through its exit path, with the status the system gives for it; a closed pipe is a
// write error, not the end. A request the parent left ignored stays ignored.
void InstallSignalHandlers();
