#include "player/song_model.h"

const int16_t kEmptySampleFrames[kGuardFrames] = {};
