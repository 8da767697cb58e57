/*
 * Plays nothing: the calls have no effect, except that StartPlayback reports status 1 at once.
 */
#include "platform/module_player.h"

void InitPlayer() {}
void SetVolume(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {}
void StartPlayback(std::int16_t& playbackStatus, std::int16_t, std::int16_t, std::int16_t,
                   std::int16_t, const std::string&) {
  playbackStatus = 1;
}
void StopPlayback() {}
