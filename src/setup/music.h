#pragma once
#include <cstdint>
#include <span>

// 1 when the music plays, 0 after the "s" switch.
extern std::int16_t MusicEnabled;
// The stored module, byte for byte as it goes into the temporary file.
extern const std::span<const std::uint8_t> EmbeddedModule;

// The "s" switch, the module handed to the player through the file "$$$", playback started.
void StartMusic();
// A failed start-up may leave "$$$" behind: the exit path deletes it if it is still the file
// StartMusic created.
void DeleteLeftModuleFile();
