#pragma once

// Keeps the sound library below SDL from telling stderr about every device it could not open:
// ALSA's handler (sound_library_alsa.cpp); where it has nothing to say, nothing
// (sound_library_quiet.cpp). cmake/os.cmake builds the system's.
void QuietSoundLibrary();
