#pragma once
#include <cstdint>
#include <string>

// The background player of four-channel MOD modules.
void InitPlayer();
// The volume scale of module channels 1..4: 255 plays the stored volumes, 0 silences.
void SetVolume(std::uint8_t channel1, std::uint8_t channel2, std::uint8_t channel3,
               std::uint8_t channel4);
// Reads the whole file, closes it and starts playing in the background. Status: 0 playing,
// 1 file not read, 2 already playing, 4 no memory.
void StartPlayback(std::int16_t& playbackStatus, std::int16_t outputDevice, std::int16_t sampleRate,
                   std::int16_t skipVolumeSlides, std::int16_t playMode,
                   const std::string& fileName);
// Ends playback and gives back everything; nothing when nothing plays.
void StopPlayback();
