#pragma once
#include <array>
#include <csignal>

// The signals that end a program through its exit path, with status 128 + signal.
inline constexpr std::array<int, 4> EndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
