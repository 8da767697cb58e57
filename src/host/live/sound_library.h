#pragma once

// Keeps the sound library below SDL from telling stderr about every device it could not open:
// ALSA on Linux; Windows' own has nothing to say.
void QuietSoundLibrary();
