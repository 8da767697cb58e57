/*
 * Silences ALSA's error messages by installing a handler that discards them.
 */
#include <alsa/asoundlib.h>

#include "host/live/sound_library.h"

namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietSoundLibrary() { snd_lib_error_set_handler(IgnoreAlsaError); }
