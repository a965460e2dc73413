#include "sequencer_driver.h"

#include "player/sequencer/sequencer.h"

SequencerDriver::SequencerDriver(const xmwriter::Module& module) : loaded_(LoadModule(module)) {}

bool SequencerDriver::Step() { return StartTick(*loaded_.Player); }

void SequencerDriver::Steps(int ticks) {
  for (int i = 0; i < ticks; ++i) Step();
}

void SequencerDriver::PlayRow() {
  do {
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
  }
  return 0;
}
