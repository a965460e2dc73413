#include "player/web/web_audio_feed.h"

#include "player/control/audio_thread.h"
#include "player/player_state.h"
#include "player/web/web_output_device.h"

namespace {

constexpr std::uint32_t kRingFrames = kOutputRingBytes / kFrameBytes;

// What the audio thread does once it has seen the device's position: fill
// blocks until the next one to fill is the one playing.
void CatchUpWithDevice(PlayerState& player, const WebOutputDevice& device) {
  const std::uint32_t playing = device.PlayedBytes / kBlockBytes % kRingBlocks;
  while (player.WriteBlock != playing) {
    if (!FillNextBlock(player)) return;
  }
}

}  // namespace

bool PlayNextFrames(PlayerState& player, std::int16_t* out, std::uint32_t frames) {
  auto* device = static_cast<WebOutputDevice*>(player.OutputDevice);
  if (device == nullptr || !device->Started || device->Ring == nullptr ||
      player.AudioThreadHandle == nullptr || frames > kMostFeedFrames) {
    return false;
  }
  std::uint32_t frame = device->PlayedBytes / kFrameBytes % kRingFrames;
  for (std::uint32_t i = 0; i < frames; ++i) {
    out[2 * i] = device->Ring[2 * frame];
    out[2 * i + 1] = device->Ring[2 * frame + 1];
    frame = (frame + 1) % kRingFrames;
  }
  device->PlayedBytes += frames * kFrameBytes;
  CatchUpWithDevice(player, *device);
  return true;
}
