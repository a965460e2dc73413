// fuzz_load_render_seeds <dir>: writes the module harness's seed corpus, a
// set of small modules built in code that between them use every part of
// the format the loader reads (and a few of its edge cases), so fuzzing
// starts from files that get deep into the loader and the player.
#include <string>
#include <vector>

#include "seed_writer.h"
#include "xm_writer.h"

namespace {

using namespace xmwriter;

// Builds a square wave of eight frames per cycle, four up and four down, whose height climbs from
// zero over 32 frames and then starts again. With amplitude 100, frame 5 gives -15 and frame 31
// gives -96.
std::vector<int16_t> Wave(size_t frames, int amplitude) {
  std::vector<int16_t> out(frames);
  for (size_t i = 0; i < frames; ++i)
    out[i] = static_cast<int16_t>(((i * 8) % 64 < 32 ? 1 : -1) * amplitude * static_cast<int>(i % 32) / 32);
  return out;
}

// Gives the sound module each seed in main starts from: two 16-row patterns and two instruments,
// one a looped 8-bit sample with both envelopes, the other a 16-bit and a packed sample split by
// note.
Module Basic(uint16_t channels) {
  Module m;
  m.Name = "seed";
  m.Channels = channels;
  m.Orders = {0, 1, 0};
  m.Patterns.resize(2);
  for (uint16_t p = 0; p < 2; ++p) m.Patterns[p].Rows = 16;
  Instrument lead = SingleSampleInstrument(Sample::Pcm8(Wave(64, 100)));
  lead.Samples[0].LoopType = 1;
  lead.Samples[0].LoopStart = 16;
  lead.Samples[0].LoopLength = 32;
  lead.Volume.Points = {{0, 64}, {4, 40}, {12, 20}, {30, 0}};
  // XM reads the type as bits, 1 on, 2 sustain, 4 loop, so 7 uses all the points set below.
  lead.Volume.Type = 7;
  lead.Volume.Sustain = 1;
  lead.Volume.LoopStart = 1;
  lead.Volume.LoopEnd = 2;
  lead.Panning.Points = {{0, 32}, {8, 0}, {16, 64}};
  lead.Panning.Type = 1;
  lead.VibratoType = 1;
  lead.VibratoSweep = 4;
  lead.VibratoDepth = 6;
  lead.VibratoRate = 10;
  lead.FadeOut = 0x400;
  m.Instruments.push_back(lead);
  Instrument bass = SingleSampleInstrument(Sample::Pcm16(Wave(48, 20000)));
  bass.Samples[0].LoopType = 2;
  bass.Samples[0].LoopLength = 48;
  bass.Samples.push_back(Sample::Packed4({0, 1, 2, 4, 8, 16, 32, 64, -1, -2, -4, -8, -16, -32, -64, -128},
                                         {1, 2, 3, 9, 10, 11, 1, 2, 3}));
  for (size_t n = 48; n < 96; ++n) bass.SampleMap[n] = 1;
  m.Instruments.push_back(bass);
  return m;
}

// A row of effects per channel, cycling through the effect numbers.
void AddEffects(Module& m) {
  const Cell cells[] = {
      {49, 1, 0x40, 0x00, 0x37}, {0, 0, 0x65, 0x01, 0x08}, {61, 2, 0x10, 0x03, 0x10}, {0, 0, 0xB4, 0x04, 0x48},
      {0, 0, 0, 0x0A, 0x0F},     {37, 1, 0, 0x09, 0x20},   {0, 0, 0, 0x0E, 0xC3},     {97, 0, 0, 0x14, 0x02},
      {50, 2, 0, 0x1B, 0x62},    {0, 0, 0, 0x1D, 0x21},    {0, 0, 0, 0x21, 0x11},     {0, 0, 0xF3, 0x0E, 0x62},
      {0, 0, 0, 0x0F, 0x03},     {0, 0, 0, 0x0F, 0x90},    {0, 0, 0, 0x10, 0x20},     {0, 0, 0, 0x0D, 0x04},
  };
  const uint32_t count = sizeof cells / sizeof cells[0];
  // Even rows go to pattern 0 and odd rows to pattern 1, so row 3, channel 1 puts cells[4] in
  // pattern 1. Sixteen rows match the sixteen cells, so each channel meets them all across the two
  // patterns.
  for (uint32_t row = 0; row < 16; ++row)
    for (uint32_t ch = 0; ch < m.CellChannels(); ++ch) m.SetCell(row % 2, row, ch, cells[(row + ch) % count]);
}

void Write(const std::filesystem::path& dir, const std::string& name, const Module& m) {
  WriteSeed(dir, name + ".xm", WriteXm(m));
}

}  // namespace

int main(int argc, char** argv) {
  const auto folder = SeedFolder(argc, argv, "fuzz_load_render_seeds <dir>");
  if (!folder) return 2;
  const std::filesystem::path& dir = *folder;

  Module plain = Basic(4);
  Write(dir, "plain", plain);

  Module effects = Basic(4);
  AddEffects(effects);
  Write(dir, "effects", effects);

  Module amiga = Basic(2);
  AddEffects(amiga);
  // With bit 0 clear, XM uses the Amiga frequency table instead of linear periods.
  amiga.Flags = 0;
  amiga.Patterns[1].Encoding = CellEncoding::Unpacked;
  Write(dir, "amiga_unpacked", amiga);

  Module wide = Basic(32);
  AddEffects(wide);
  // One tick of 2.5 / 255 s per row, about 10 ms, until a 0x0F cell changes speed or tempo.
  wide.Bpm = 255;
  wide.Speed = 1;
  Write(dir, "wide_fast", wide);

  Module odd = Basic(3);
  AddEffects(odd);
  odd.Orders = {0, 5, 1};  // names patterns the file lacks
  odd.RestartPos = 1;
  odd.Patterns[0].Rows = 0;  // no rows, but data
  odd.Patterns[1].NoData = true;
  odd.Instruments.insert(odd.Instruments.begin(), Instrument{});  // 29-byte empty instrument
  // The insertion above moved the bass from index 1 to 2.
  odd.Instruments[2].SampleHeaderSize = 20;
  Write(dir, "odd_layout", odd);

  Module envelopes = Basic(2);
  AddEffects(envelopes);
  // The volume envelope has four points but claims 14, and its loop now starts at 9, after its end
  // at 2.
  envelopes.Instruments[0].Volume.PointCount = 14;
  envelopes.Instruments[0].Volume.LoopStart = 9;
  envelopes.Instruments[0].Panning.Sustain = 12;
  envelopes.Instruments[0].Panning.Type = 3;
  // Adding the loop length of 32 to this start wraps a 32-bit sum to 16.
  envelopes.Instruments[0].Samples[0].LoopStartField = 0xFFFFFFF0u;
  envelopes.InstrumentCount = 0x0102;
  Write(dir, "broken_fields", envelopes);
  return 0;
}
