/*
 * Prints a loaded module as text: first the song-wide values, then the order table, then one line
 * for each sample slot in use. It reads the PlayerState and changes nothing in it. The instrument
 * count is masked to its low byte both in the summary and in SampleCount, so the printed totals
 * and the sample lines cover the same instruments.
 */
#include "song_info.h"

#include "player/player_state.h"

namespace {

const char* LoopName(uint8_t loopType) {
  switch (loopType) {
    case LoopNone: return "none";
    case LoopForward: return "forward";
    case LoopPingPong: return "ping-pong";
    default: return "type 3 (plays unlooped)";
  }
}

// Counts the slots that hold a sample, not the highest slot used: an instrument with slots 0 and 3
// filled adds 2.
uint32_t SampleCount(const XmSong& song) {
  uint32_t count = 0;
  for (uint32_t i = 0; i < (song.InstrumentCount & 0xFFu); ++i) {
    for (const XmSample* sample : song.Instruments[i].Samples) count += sample != nullptr;
  }
  return count;
}

}  // namespace

void PrintSongInfo(const PlayerState& player, std::FILE* out) {
  const XmSong& song = player.Song;
  uint32_t instruments = song.InstrumentCount & 0xFFu;
  std::fprintf(out, "Title:       %s\n", player.SongTitle);
  std::fprintf(out, "Channels:    %u\n", song.ChannelCount);
  std::fprintf(out, "Orders:      %u (restart at %u)\n", song.SongLength, song.RestartPos);
  std::fprintf(out, "Patterns:    %u\n", song.PatternCount);
  std::fprintf(out, "Instruments: %u\n", instruments);
  std::fprintf(out, "Samples:     %u\n", SampleCount(song));
  std::fprintf(out, "Tempo:       speed %u, %u BPM\n", song.DefaultSpeed, song.DefaultBpm);
  std::fprintf(out, "Periods:     %s\n", (song.Flags & kLinearFrequencyFlag) ? "linear" : "Amiga");

  std::fprintf(out, "Order table:");
  for (uint32_t i = 0; i < song.SongLength; ++i) std::fprintf(out, " %u", song.Orders[i]);
  std::fprintf(out, "\n");

  for (uint32_t i = 0; i < instruments; ++i) {
    const XmInstrument& instrument = song.Instruments[i];
    for (uint32_t s = 0; s < kMaxInstrumentSamples; ++s) {
      const XmSample* sample = instrument.Samples[s];
      // Slots can have gaps, so an empty one is skipped rather than ending the list. s is printed
      // as the slot index from 0, while instruments are numbered from 1.
      if (sample == nullptr) continue;
      std::fprintf(out,
                   "  instrument %3u sample %2u: %7d frames, %2u-bit, volume %3u, finetune %4d, "
                   "relative note %4d, loop %s",
                   i + 1, s, sample->Length, sample->Is16Bit ? 16u : 8u, sample->Volume,
                   sample->FineTune, sample->RelativeNote, LoopName(sample->LoopType));
      // The second number is one past the last looped frame: start 100 and length 50 print as
      // 100..150.
      if (sample->LoopType == LoopForward || sample->LoopType == LoopPingPong) {
        std::fprintf(out, " %d..%d", sample->LoopStart, sample->LoopStart + sample->LoopLength);
      }
      std::fprintf(out, "\n");
    }
  }
}
