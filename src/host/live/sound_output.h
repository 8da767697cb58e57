#pragma once
#include <chrono>
#include <optional>

#include "machine/backend.h"

// The live machine's sound: an SDL audio device that pulls the music's mix from its own thread.

// Finds the first output whose device opens, quietly (the sound libraries tell stderr about
// missing hardware); false when there is none.
bool FindSoundDevice();
// Opens the device found at rate, mono (SDL converts to what it takes), and starts pulling
// source; without a device nothing happens.
void OpenSoundDevice(int rate, SoundSource source);
// Stops pulling until released, for the Pause key: the mix goes on where it stopped.
void HoldSoundDevice(bool held);
// Stops pulling and closes the device.
void CloseSoundDevice();
// How much music the open device has pulled, for telling a stall of the whole process (the
// device stood still too) from one of the program's thread alone; none while no device is open.
std::optional<std::chrono::nanoseconds> SoundPulled();
