#pragma once
// One step of tone portamento (effects 3 and 5, volume column Fx).

struct MusicChannel;

// Moves Period toward PortaTarget by 4 x PortaSpeed without passing it.
void TonePortaStep(MusicChannel& channel);
