#pragma once

// SIGINT, SIGTERM and SIGHUP end the program through its exit path, with status 128 + signal;
// a closed pipe is a write error, not the end. A signal the parent left ignored stays ignored.
void InstallSignalHandlers();
