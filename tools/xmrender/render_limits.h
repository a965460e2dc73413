#pragma once
// The longest render xmrender's --seconds takes, one day of audio; the
// page's renderSong, which promises xmrender's samples, takes the same.

inline constexpr int kMostRenderSeconds = 86400;
