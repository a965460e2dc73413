#pragma once
// Produces one 1024-frame block of the output ring: starts each tick that
// falls in it (StartTick), mixes the stretches between tick boundaries and
// converts the mix to 16-bit samples scaled by the volume divisor.

struct PlayerState;

// Fills OutputRing block WriteBlock and moves WriteBlock on. Returns false
// when a song played without looping has reached its end: the block is then
// left unfinished and unconverted, and the caller must tear the player down
// (the device and thread belong to it).
bool FillBlock(PlayerState& player);

// The last step of FillBlock: rounds MixBuffer (halves to even), clamps it
// to 16 bits, scales it by 16 / VolumeDivisor into OutputRing block
// WriteBlock, moves WriteBlock on and stores the block's level in the
// LevelRing entry of the new WriteBlock.
void ConvertBlock(PlayerState& player);
