#pragma once

// SIGINT, SIGTERM and SIGHUP end the program through its exit path, with status 128 + signal.
void InstallSignalHandlers();
