/*
 * Puts a refusal noted by the loader into words, one case for each reason. What Value means
 * depends on the reason: a count, a size or a length. The limits are printed from shared
 * constants, so the text follows when one changes.
 */
#include "player/load/load_refusal.h"

#include "player/memory/player_alloc.h"
#include "player/song_model.h"

namespace {

std::string Number(uint64_t value) { return std::to_string(value); }

std::string InstrumentText(const LoadRefusal& refusal) { return "instrument " + Number(refusal.Instrument); }

}  // namespace

std::string LoadRefusalText(const LoadRefusal& refusal) {
  switch (refusal.Reason) {
    case LoadRefusalReason::None:
      return {};
    case LoadRefusalReason::NoPatterns:
      return "the module has no patterns";
    case LoadRefusalReason::SongLength:
      return "the song length is " + Number(refusal.Value) + "; the player takes 1 to " + Number(kMaxSongLength) +
             " orders";
    case LoadRefusalReason::ChannelCount:
      return "the module has " + Number(refusal.Value) + " channels; the player takes 1 to " + Number(kMaxChannels);
    // The shift turns bytes into whole megabytes, dropping any remainder: 1048576 gives 1. The
    // instrument and sample are not named, even when the refusal carries them.
    case LoadRefusalReason::OutOfMemory:
      return "the module needs more memory than the player gives a song (" + Number(kSongArenaLimit >> 20) + " MB)";
    case LoadRefusalReason::TooManySamples:
      return InstrumentText(refusal) + " has " + Number(refusal.Value) + " samples; the player takes at most " +
             Number(kMaxInstrumentSamples);
    case LoadRefusalReason::SampleHeaderSize:
      return InstrumentText(refusal) + " gives its sample headers " + Number(refusal.Value) +
             " bytes; the player takes at most " + Number(kMaxSampleHeaderSize);
    // The text says "fewer than", not "at most", because a length equal to kMaxSampleFrames is
    // already refused.
    case LoadRefusalReason::SampleTooLong:
      return InstrumentText(refusal) + " sample " + Number(refusal.Sample) + " has " + Number(refusal.Value) +
             " frames; the player takes fewer than " + Number(kMaxSampleFrames);
  }
  // Reached only when Reason holds a value outside the cases above.
  return "the module cannot be loaded";
}
