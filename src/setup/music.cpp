#include "setup/music.h"

std::int16_t MusicEnabled = 0;

void StartMusic() { MusicEnabled = 0; }
