// The XM fixtures the player's tests share: small modules built in code with
// xm_writer, loaded into a player state of their own through the shipped
// loader, and the blocks a song makes through the shipped block fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "player/control/loaded_song.h"
#include "player/memory/player_alloc.h"
#include "player/player_state.h"
#include "xm_writer.h"

// The bytes loaded as PlaySong does, from memory, into a player state of
// their own and an arena that may take up to limit bytes.
LoadedSong LoadBytes(const std::vector<uint8_t>& bytes, size_t limit = kSongArenaLimit);
LoadedSong LoadModule(const xmwriter::Module& module, size_t limit = kSongArenaLimit);

// Parts of a loaded song's model, as the loader tests look at them.
const XmPattern& PatternOf(const LoadedSong& loaded, size_t pattern);
const XmInstrument& InstrumentOf(const LoadedSong& loaded, size_t instrument);
const XmSample& SampleOf(const LoadedSong& loaded, size_t instrument, size_t sample);

// The folder of shared modules called name ("songs", "malformed"), found
// through FORM_SHARED_DIR; empty when there is none, and the test skips.
std::filesystem::path SharedXmFolder(const char* name);

// The whole of a file, empty when it cannot be read.
std::vector<uint8_t> ReadModuleFile(const std::filesystem::path& path);

// Four channels, one 64-row pattern, one instrument with one 8-bit sample;
// the loader tests start from it.
xmwriter::Module BasicModule();

// The shape of a SequencerSong.
struct SongShape {
  uint16_t Channels = 1;
  uint16_t Rows = 64;  // of its one pattern
};

// The song the sequencer tests write their cells into: one pattern, speed
// 6, 125 BPM, linear periods, and instrument 1 playing SequencerSample.
xmwriter::Module SequencerSong(SongShape shape = {});

// A looped 8-bit sample of 1000 frames (loop 0..600) at volume 40 and
// panning 100, without envelopes.
xmwriter::Sample SequencerSample();

// The linear period of a real note with finetune 0.
constexpr int32_t LinearPeriod(int32_t realNote) { return 7680 - 64 * realNote; }

// Cell notes: C-4 is cell note 49 (real note 48, linear period 4608).
constexpr uint8_t kC4 = 49;
constexpr uint8_t kC5 = 61;
constexpr uint8_t kKeyOffNote = 97;

// The song the player control tests play: one channel with a looped square
// wave and a new note on every one of its rows, so no two blocks come out
// alike. At speed 6 and 125 BPM a row lasts 5760 frames (5.6 blocks), so a
// song of 2 rows ends within the first 16 blocks.
std::vector<uint8_t> NoteEveryRowSong(uint16_t rows, const std::string& name = "Test tune");

using Block = std::vector<int16_t>;

// The first count blocks the module produces, in order, mixed straight
// through the block fill on a player of their own at full volume.
std::vector<Block> ReferenceBlocks(const std::vector<uint8_t>& module, int count);

// Ring slot s of a player as a block.
Block RingSlot(const PlayerState& player, uint32_t slot);

bool IsSilent(const Block& block);
