/*
 * Builds small XM songs as xmwriter modules, turns them into file bytes and loads those bytes, so
 * songs made in code pass through the file format too. LoadModule and ReferenceBlocks both go
 * through LoadBytes, and each load yields a LoadedSong of its own. The accessors hand out
 * references into such a song, whereas sound blocks are copied out.
 */
#include "xm_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

// A module that was refused still comes back as a LoadedSong, so callers check Loaded() before
// using the song.
LoadedSong LoadBytes(const std::vector<uint8_t>& bytes, size_t limit) {
  LoadedSong loaded;
  loaded.Load(bytes.data(), static_cast<int32_t>(bytes.size()), limit);
  return loaded;
}

LoadedSong LoadModule(const xmwriter::Module& module, size_t limit) {
  return LoadBytes(xmwriter::WriteXm(module), limit);
}

const XmPattern& PatternOf(const LoadedSong& loaded, size_t pattern) {
  return loaded.Song().Patterns[pattern];
}

const XmInstrument& InstrumentOf(const LoadedSong& loaded, size_t instrument) {
  return loaded.Song().Instruments[instrument];
}

// The reference is valid only as long as loaded lives, and the sample must exist because its
// pointer is followed unchecked.
const XmSample& SampleOf(const LoadedSong& loaded, size_t instrument, size_t sample) {
  return *loaded.Song().Instruments[instrument].Samples[sample];
}

std::filesystem::path SharedXmFolder(const char* name) {
  const char* shared = std::getenv("FORM_SHARED_DIR");
  if (shared == nullptr) return {};
  std::filesystem::path folder = std::filesystem::path(shared) / "xm" / name;
  return std::filesystem::is_directory(folder) ? folder : std::filesystem::path();
}

std::vector<uint8_t> ReadModuleFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

xmwriter::Module BasicModule() {
  xmwriter::Module module;
  module.Name = "basic";
  module.Orders = {0};
  module.Patterns.resize(1);
  module.SetCell(0, 0, 0, {49, 1, 0x40, 0x0C, 0x20});
  module.Instruments.push_back(xmwriter::SingleSampleInstrument(xmwriter::Sample::Pcm8({0, 10, 20, 30})));
  return module;
}

xmwriter::Sample SequencerSample() {
  std::vector<int16_t> frames(1000);
  // A square wave of 40 frames: 0 to 19 are -60, 20 to 39 are 60. The 600-frame loop holds 15
  // whole waves, so it wraps without a break.
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = (i / 20) % 2 ? 60 : -60;
  xmwriter::Sample sample = xmwriter::Sample::Pcm8(frames);
  sample.LoopStart = 0;
  sample.LoopLength = 600;
  sample.LoopType = 1;
  sample.Volume = 40;
  sample.Panning = 100;
  return sample;
}

xmwriter::Module SequencerSong(SongShape shape) {
  xmwriter::Module song;
  song.Channels = shape.Channels;
  song.Flags = 1;
  song.Speed = 6;
  song.Bpm = 125;
  song.Orders = {0};
  song.Patterns.resize(1);
  song.Patterns[0].Rows = shape.Rows;
  song.Instruments.push_back(xmwriter::SingleSampleInstrument(SequencerSample()));
  return song;
}

std::vector<uint8_t> NoteEveryRowSong(uint16_t rows, const std::string& name) {
  xmwriter::Module song;
  song.Name = name;
  song.Channels = 1;
  song.Orders = {0};
  song.Patterns.resize(1);
  song.Patterns[0].Rows = rows;
  std::vector<int16_t> square;
  for (int i = 0; i < 32; ++i) square.push_back(i < 16 ? 90 : -90);
  xmwriter::Sample sample = xmwriter::Sample::Pcm8(square);
  sample.LoopType = 1;
  sample.LoopLength = 32;
  song.Instruments.push_back(xmwriter::SingleSampleInstrument(sample));
  for (uint16_t row = 0; row < rows; ++row) {
    // The note climbs a semitone per row and wraps after an octave: row 11 gives 60, row 12 gives
    // 49 again.
    song.SetCell(0, row, 0, {static_cast<uint8_t>(49 + row % 12), 1, 0, 0, 0});
  }
  return xmwriter::WriteXm(song);
}

std::vector<Block> ReferenceBlocks(const std::vector<uint8_t>& module, int count) {
  LoadedSong loaded = LoadBytes(module);
  std::vector<Block> blocks;
  for (int i = 0; i < count; ++i) {
    const int16_t* block = loaded.NextBlock();
    // A song that ends early gives fewer than count blocks.
    if (block == nullptr) break;
    blocks.emplace_back(block, block + kBlockSamples);
  }
  return blocks;
}

Block RingSlot(const PlayerState& player, uint32_t slot) {
  // The offset counts samples, not bytes; slot must lie within the ring, as nothing here checks
  // it.
  const int16_t* start = player.OutputRing + slot * kBlockSamples;
  return Block(start, start + kBlockSamples);
}

// An empty block counts as silent, so check the size where that matters.
bool IsSilent(const Block& block) {
  return std::all_of(block.begin(), block.end(), [](int16_t sample) { return sample == 0; });
}
