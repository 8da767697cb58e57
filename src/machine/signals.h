#pragma once
#include <array>
#include <csignal>

// The signals that end the program through its exit path, with status 128 + signal.
inline constexpr std::array<int, 4> EndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Each of EndingSignals ends the program; a closed pipe is a write error, not the end. A signal
// the parent left ignored stays ignored.
void InstallSignalHandlers();
