#pragma once

// The requests from outside that end a program through its exit path: on POSIX the signals
// SIGINT, SIGTERM, SIGHUP and SIGQUIT; on Windows Ctrl+C and Ctrl+Break at the console, and the
// console's closing. Each is told by the exit status that the system gives a program such a
// request ends: 128 + the signal, or STATUS_CONTROL_C_EXIT (0xC000013A, which the status's
// int holds as a negative number).

// Passes each request to onStop(status) where the system delivers it (in a signal handler, or
// on a thread of the system's), so onStop may only note it; StopStatus() tells it too. A request
// that the program's parent left ignored stays ignored. A write to a closed pipe is an error of
// that write, not the end.
void InstallStopHandlers(void (*onStop)(int status));

// The status of the request that came, or 0.
int StopStatus();

// The calling thread takes no stop request from now on, and neither do the threads it starts
// meanwhile, until it (or they) take them again: the requests go to the thread that sees to
// them. Windows delivers them on a thread of its own, so there these change nothing.
void BlockStopRequests();
void TakeStopRequests();
