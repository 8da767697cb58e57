#pragma once
#include <cstdint>

// The page's script functions (page/library.js) that the web adapter and the check mode call.
extern "C" {
// Shows an image of width x height RGBA pixels, letterboxed to 4:3 and crisp.
void quimbarone_show(const std::uint8_t* rgba, int width, int height);
// Returns at deadline, milliseconds of the browser's monotonic clock (emscripten_get_now).
void quimbarone_sleep_until(double deadline);
void quimbarone_toggle_fullscreen();
// Whether the page opened a Web Audio context (on the viewer's click).
int quimbarone_sound_available();
void quimbarone_sound_start(int rate);
// Schedules count mono samples, the first being number first of the stream; clockSeconds is
// the display clock when they are handed over.
void quimbarone_sound_queue(const std::int16_t* samples, int count, double first,
                            double clockSeconds);
void quimbarone_sound_stop();
// What the check mode found: (tick, digest) pairs, the music's digest and sample count.
void quimbarone_check_result(const std::uint32_t* ticksAndDigests, int pairs,
                             std::uint32_t soundDigest, double soundSamples, int status);
}
