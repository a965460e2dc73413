#pragma once
// Test helper: loads a module made with the test XM writer and plays it tick
// by tick the way the block fill drives the sequencer (row start on tick 0,
// later-tick processing otherwise, the natural advance to the next row),
// without mixing any sound, so a test can look at the channel and song state
// after every tick.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/player_state.h"
#include "xm_writer.h"

class SequencerDriver {
 public:
  explicit SequencerDriver(const xmwriter::Module& module);
  ~SequencerDriver();
  SequencerDriver(const SequencerDriver&) = delete;
  SequencerDriver& operator=(const SequencerDriver&) = delete;

  // Whether LoadSong accepted the module.
  bool Loaded() const { return loaded_; }

  // Runs one tick and moves the tick counter on, as the block fill does.
  void Step();
  void Steps(int ticks);
  // Runs one whole row: ticks until the next row start is due.
  void PlayRow();
  void PlayRows(int rows);

  PlayerState& Player() { return *player_; }
  XmSong& Song() { return player_->Song; }
  MusicChannel& Channel(uint32_t index) { return player_->Song.Channels[index]; }

 private:
  std::vector<uint8_t> bytes_;
  std::unique_ptr<PlayerState> player_;
  bool loaded_ = false;
};

// A song with `channels` channels and one pattern of `rows` rows, speed 6,
// 125 BPM, linear periods, and instrument 1: one looped 8-bit sample of 1000
// frames (loop 0..600) at volume 40 and panning 100, no envelopes.
xmwriter::Module TestSong(uint16_t channels = 1, uint16_t rows = 64);

// The sample of TestSong's instrument, for tests that build more instruments.
xmwriter::Sample TestSample();

// The linear period of a real note with finetune 0.
constexpr int32_t LinearPeriod(int32_t realNote) { return 7680 - 64 * realNote; }

// The channel-0 and song quantities the effect tests follow tick by tick.
enum Quantity { Period, Volume, Panning, GlobalVolume };

inline int32_t Read(SequencerDriver& driver, Quantity quantity) {
  const MusicChannel& channel = driver.Channel(0);
  switch (quantity) {
    case Period: return channel.Period;
    case Volume: return channel.Volume;
    case Panning: return channel.Panning;
    case GlobalVolume: return driver.Song().GlobalVolume;
  }
  return 0;
}

// Cell notes: C-4 is cell note 49 (real note 48, linear period 4608).
constexpr uint8_t kC4 = 49;
constexpr uint8_t kC5 = 61;
constexpr uint8_t kKeyOffNote = 97;
