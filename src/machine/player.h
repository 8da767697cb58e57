#pragma once
#include <cstdint>
#include <string>

// The background player of four-channel MOD modules. The mixer is the host's; the backend
// sends what it mixes to the sound output.

// Prepares the player and finds a sound output that opens; where there is none, the live machine
// says so in one line on stderr. Waits for no key. Sets the volume to 0.
void InitPlayer();
// The volume scale of module channels 1..4: a channel plays at its module volume x scale / 256,
// where 255 counts as 256 (the stored volumes exactly) and 0 silences it.
void SetVolume(std::uint8_t channel1, std::uint8_t channel2, std::uint8_t channel3,
               std::uint8_t channel4);
// Reads the whole file, closes it and starts playing in the background, looping from position 0
// for ever. The output is the one InitPlayer found (or none: then the music plays unheard); mono
// at sampleRate, which the host's device converts. skipVolumeSlides 1 leaves out the volume
// slides. outputDevice 7 and playMode 4 are what the old player's callers passed for "the sound
// card" and "loop the song"; here the output is always the backend's and the song always loops.
// Status: 0 playing, 1 file not read, 2 already playing, 4 no memory.
void StartPlayback(std::int16_t& playbackStatus, std::int16_t outputDevice, std::int16_t sampleRate,
                   std::int16_t skipVolumeSlides, std::int16_t playMode,
                   const std::string& fileName);
// Ends playback and gives back everything; nothing when nothing plays.
void StopPlayback();
