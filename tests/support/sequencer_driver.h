#pragma once
// Plays a module made with xm_writer tick by tick through the player's own
// tick start (StartTick: the row start with the natural advance, or the
// later-tick processing, then the tick counter), exactly as the block fill
// does but without mixing any sound, so a test can look at the channel and
// song state after every tick.

#include <cstdint>
#include <vector>

#include "player/player_state.h"
#include "xm_fixtures.h"
#include "xm_writer.h"

class SequencerDriver {
 public:
  explicit SequencerDriver(const xmwriter::Module& module);

  // Whether LoadSong accepted the module.
  bool Loaded() const { return loaded_.Loaded(); }

  // Starts one tick. False once a song played without looping has ended.
  bool Step();
  void Steps(int ticks);
  // Plays one whole row: ticks until the next row start is due.
  void PlayRow();
  void PlayRows(int rows);

  PlayerState& Player() { return loaded_.Player(); }
  XmSong& Song() { return loaded_.Song(); }
  MusicChannel& Channel(uint32_t index) { return loaded_.Song().Channels[index]; }

 private:
  LoadedSong loaded_;
};

// The channel-0 and song quantities the effect tests follow tick by tick.
enum Quantity { Period, Volume, Panning, GlobalVolume, PeriodOffset, VolumeOffset };

int32_t Read(SequencerDriver& driver, Quantity quantity);

// An effect followed tick by tick: a setup row, then the row under test,
// both on every channel of a SequencerSong at speed 6, and the quantity
// after each of the six ticks of the row under test.
struct TickByTickCase {
  const char* name;
  uint16_t flags;       // the song's: 1 linear periods, 0 Amiga periods
  int8_t relativeNote;  // of the song's sample
  xmwriter::Cell setup;
  xmwriter::Cell row;
  uint16_t channels;
  Quantity quantity;
  std::vector<int32_t> ticks;
};

// What the case's quantity reads after each tick of its row; empty when the
// song does not load.
std::vector<int32_t> PlayTickByTick(const TickByTickCase& c);
