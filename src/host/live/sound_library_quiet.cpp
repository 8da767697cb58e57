#include "host/live/sound_library.h"

// Satisfies the call in FindSoundDevice where there is nothing to silence.
void QuietSoundLibrary() {}
