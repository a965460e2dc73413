/*
 * Defines the program-wide player and its silent sample's data.
 */
#include "player/player_state.h"

// Guard frames alone suffice, since EmptySample's length is zero.
const int16_t kEmptySampleFrames[kGuardFrames] = {};

PlayerState ThePlayer;
