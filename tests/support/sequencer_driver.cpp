/*
 * Drives the player's StartTick one tick at a time and reads channel 0 and song values in between.
 * PlayTickByTick builds on the rest to turn one effect row into a series of numbers.
 */
#include "sequencer_driver.h"

#include "player/sequencer/sequencer.h"

SequencerDriver::SequencerDriver(const xmwriter::Module& module) : loaded_(LoadModule(module)) {}

bool SequencerDriver::Step() { return StartTick(loaded_.Player()); }

void SequencerDriver::Steps(int ticks) {
  for (int i = 0; i < ticks; ++i) Step();
}

void SequencerDriver::PlayRow() {
  do {
    // Without this exit, a failing tick that left Tick above 0 would loop forever.
    if (!Step()) return;
  } while (Song().Tick != 0);
}

void SequencerDriver::PlayRows(int rows) {
  for (int i = 0; i < rows; ++i) PlayRow();
}

int32_t Read(SequencerDriver& driver, Quantity quantity) {
  const MusicChannel& channel = driver.Channel(0);
  switch (quantity) {
    case Period: return channel.Period;
    case Volume: return channel.Volume;
    case Panning: return channel.Panning;
    case GlobalVolume: return driver.Song().GlobalVolume;
    case PeriodOffset: return channel.PeriodOffset;
    case VolumeOffset: return channel.VolumeOffset;
  }
  return 0;
}

// Row 0 holds the setup cell and is played whole; row 1 holds the cell under test. The first value
// is therefore the one after row 1's starting tick.
std::vector<int32_t> PlayTickByTick(const TickByTickCase& c) {
  xmwriter::Module module = SequencerSong({.Channels = c.channels});
  module.Flags = c.flags;
  module.Instruments[0].Samples[0].RelativeNote = c.relativeNote;
  for (uint16_t channel = 0; channel < c.channels; ++channel) {
    module.SetCell(0, 0, channel, c.setup);
    module.SetCell(0, 1, channel, c.row);
  }
  SequencerDriver driver(module);
  std::vector<int32_t> seen;
  // A rejected module gives an empty list.
  if (!driver.Loaded()) return seen;
  driver.PlayRow();
  for (int tick = 0; tick < 6; ++tick) {
    driver.Step();
    seen.push_back(Read(driver, c.quantity));
  }
  return seen;
}
