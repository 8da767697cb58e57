#pragma once
#include <cstdint>

// The page's script functions (page/library.js) that the web adapter and the check mode call.
extern "C" {
// Shows tick's image of width x height RGBA pixels, letterboxed to 4:3 and crisp, on the screen
// at browser time shownAt; the tick falls seconds into the display clock.
void quimbarone_show(const std::uint8_t* rgba, int width, int height, double tick, double seconds,
                     double shownAt);
// Returns at deadline, milliseconds of the browser's monotonic clock (emscripten_get_now), or
// earlier when the page calls for it; an infinite deadline waits for that.
void quimbarone_sleep_until(double deadline);
// Ends a sleep now: the run's held state changed.
void quimbarone_wake();
void quimbarone_toggle_fullscreen();
// The run's seed in decimal, for the screenshots' names.
void quimbarone_seed(const char* decimal);
// The run stopped or went on: the clock and the music stand still together.
void quimbarone_held(int held);
// The run's end: the last tick it latched, for telling how many ticks a run lost.
void quimbarone_ended_at(double tick);
// The run's record as the page's address carries it, for the link to the run.
void quimbarone_record(const char* query);
// A frame presented, for the witness the page was asked for: the display clock less the sound's
// delay at its present (nanoseconds), its tick and digest, and whether it was drawn after the
// demo ended.
void quimbarone_witness(double time, double tick, std::uint32_t digest, int afterEnd);
// Downloads the shown tick as a PNG.
void quimbarone_screenshot();
// Downloads tick's picture as seen, width x height RGBA pixels, as a PNG.
void quimbarone_screenshot_as_seen(const std::uint8_t* rgba, int width, int height, double tick);
// Whether the page opened a Web Audio context (on the viewer's click).
int quimbarone_sound_available();
void quimbarone_sound_start(int rate);
// Schedules count mono samples, the first being number first of the stream, sample n falling n /
// rate seconds into the display clock; clockSeconds is the display clock when they are handed
// over, and origin the browser time (milliseconds) of its 0.
void quimbarone_sound_queue(const std::int16_t* samples, int count, double first,
                            double clockSeconds, double origin);
// The display clock's seconds whose sound is heard at browser time at; not a number without
// sound.
double quimbarone_sound_heard(double at);
void quimbarone_sound_stop();
// What the check mode found: (tick, digest) pairs, the music's digest and sample count; or why
// it could not run.
void quimbarone_check_result(const std::uint32_t* ticksAndDigests, int pairs,
                             std::uint32_t soundDigest, double soundSamples, int status);
void quimbarone_check_failed(const char* message, int status);
}
