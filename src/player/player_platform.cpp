/*
 * Picks the platform anew on each call, so handles must not outlive a switch.
 */
#include "player/player_platform.h"

namespace {
PlayerPlatform* chosen_platform = nullptr;
}

PlayerPlatform& ActivePlayerPlatform() {
  return chosen_platform != nullptr ? *chosen_platform : SystemPlayerPlatform();
}

void UsePlayerPlatform(PlayerPlatform* platform) { chosen_platform = platform; }
