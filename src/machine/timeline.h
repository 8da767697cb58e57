#pragma once
#include <string_view>

// Marks a moment of the run ("scene fire-title", "text-mode", "exit 0") for whoever records it.
void Announce(std::string_view mark);
