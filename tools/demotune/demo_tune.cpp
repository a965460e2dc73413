#include "demo_tune.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace {

using xmwriter::Cell;
using xmwriter::Envelope;
using xmwriter::Instrument;
using xmwriter::Module;
using xmwriter::Sample;

constexpr double kPi = 3.14159265358979323846;

// Tonal samples hold one cycle of 128 frames; at the XM base rate of 8363
// frames per second that sounds two octaves below the written note, so a
// relative note of +24 makes every written note sound at its own pitch.
constexpr int kCycleFrames = 128;
constexpr std::int8_t kCycleRelativeNote = 24;
// Drums are drawn at twice the base rate and sound as drawn at C-4.
constexpr double kDrumRate = 16726.0;
constexpr std::int8_t kDrumRelativeNote = 12;

enum InstrumentNumber : std::uint8_t {
  LeadSound = 1,
  EchoSound,
  BassSound,
  PadSound,
  KickSound,
  SnareSound,
  HatSound
};
enum Channel : std::uint32_t { LeadChannel, EchoChannel, BassChannel, PadChannel, DrumChannel, HatChannel };

constexpr std::uint8_t kKeyOff = 97;
constexpr std::uint8_t kC4 = 49;

// XM note number of a pitch: semitone 0 = C, octave as in "C-4".
constexpr std::uint8_t Note(int semitone, int octave) {
  return static_cast<std::uint8_t>(1 + 12 * octave + semitone);
}
enum Semitone : int { C = 0, D = 2, E = 4, F = 5, G = 7, A = 9, B = 11 };

constexpr std::uint8_t SetVolume(int volume) { return static_cast<std::uint8_t>(0x10 + volume); }

enum Effect : std::uint8_t { Arpeggio = 0x0, TonePorta = 0x3, Vibrato = 0x4, VolumeSlide = 0xA };

// One cycle as a sum of harmonics (number, amplitude), scaled to peak.
Sample Cycle(std::initializer_list<std::pair<int, double>> harmonics, double peak) {
  std::vector<double> wave(kCycleFrames, 0.0);
  double largest = 0.0;
  for (int i = 0; i < kCycleFrames; ++i) {
    const double phase = 2.0 * kPi * i / kCycleFrames;
    for (auto [number, amplitude] : harmonics) wave[i] += amplitude * std::sin(number * phase);
    largest = std::max(largest, std::fabs(wave[i]));
  }
  std::vector<std::int16_t> frames;
  for (double value : wave) frames.push_back(static_cast<std::int16_t>(std::lround(value / largest * peak)));
  Sample sample = Sample::Pcm16(frames);
  sample.LoopType = 1;
  sample.LoopStart = 0;
  sample.LoopLength = kCycleFrames;
  sample.RelativeNote = kCycleRelativeNote;
  return sample;
}

// A repeatable noise source, so the tune is the same on every build.
class Noise {
 public:
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
  }

 private:
  std::uint32_t state_ = 0x2545F491u;
};

Sample Drum(std::vector<double> wave) {
  std::vector<std::int16_t> frames;
  for (double value : wave) {
    frames.push_back(static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 30000.0)));
  }
  Sample sample = Sample::Pcm16(frames);
  sample.RelativeNote = kDrumRelativeNote;
  return sample;
}

// A sine falling from 155 to 45 Hz with a quick decay.
Sample KickSample() {
  std::vector<double> wave;
  double phase = 0.0;
  for (int i = 0; i < static_cast<int>(0.35 * kDrumRate); ++i) {
    const double t = i / kDrumRate;
    phase += 2.0 * kPi * (45.0 + 110.0 * std::exp(-t * 30.0)) / kDrumRate;
    wave.push_back(std::sin(phase) * std::exp(-t * 9.0));
  }
  return Drum(wave);
}

// Noise over a short 180 Hz body.
Sample SnareSample() {
  Noise noise;
  std::vector<double> wave;
  for (int i = 0; i < static_cast<int>(0.25 * kDrumRate); ++i) {
    const double t = i / kDrumRate;
    wave.push_back(0.55 * noise.Next() * std::exp(-t * 18.0) +
                   0.45 * std::sin(2.0 * kPi * 180.0 * t) * std::exp(-t * 25.0));
  }
  return Drum(wave);
}

// Differentiated noise: bright and very short.
Sample HatSample() {
  Noise noise;
  std::vector<double> wave;
  double previous = 0.0;
  for (int i = 0; i < static_cast<int>(0.08 * kDrumRate); ++i) {
    const double t = i / kDrumRate;
    const double value = noise.Next();
    wave.push_back(0.6 * (value - previous) * std::exp(-t * 60.0));
    previous = value;
  }
  return Drum(wave);
}

Envelope VolumeEnvelope(std::initializer_list<xmwriter::EnvelopePoint> points, std::uint8_t sustain) {
  Envelope envelope;
  envelope.Points = points;
  envelope.Sustain = sustain;
  envelope.Type = 1 | 2;  // on, with a sustain point
  return envelope;
}

Instrument Tonal(const char* name, Sample sample, std::uint8_t volume, std::uint8_t panning,
                 Envelope envelope, std::uint16_t fadeOut) {
  sample.Volume = volume;
  sample.Panning = panning;
  Instrument instrument = xmwriter::SingleSampleInstrument(std::move(sample));
  instrument.Name = name;
  instrument.Volume = std::move(envelope);
  instrument.FadeOut = fadeOut;
  return instrument;
}

Instrument Percussion(const char* name, Sample sample, std::uint8_t volume, std::uint8_t panning) {
  sample.Volume = volume;
  sample.Panning = panning;
  Instrument instrument = xmwriter::SingleSampleInstrument(std::move(sample));
  instrument.Name = name;
  return instrument;
}

std::vector<Instrument> Instruments() {
  const Sample lead = Cycle({{1, 1.0}, {2, 0.35}, {3, 0.12}, {4, 0.05}}, 22000);
  std::vector<Instrument> instruments;
  Instrument leadInstrument =
      Tonal("lead", lead, 56, 96, VolumeEnvelope({{0, 0}, {3, 64}, {12, 46}, {40, 40}}, 3), 700);
  // A gentle delayed vibrato gives the long notes life.
  leadInstrument.VibratoType = 0;
  leadInstrument.VibratoSweep = 40;
  leadInstrument.VibratoDepth = 3;
  leadInstrument.VibratoRate = 24;
  instruments.push_back(leadInstrument);
  instruments.push_back(
      Tonal("echo", lead, 30, 184, VolumeEnvelope({{0, 0}, {4, 64}, {20, 32}, {60, 24}}, 3), 1200));
  instruments.push_back(Tonal("bass",
                              Cycle({{1, 1.0}, {2, 0.5}, {3, 0.33}, {4, 0.2}, {5, 0.12}, {6, 0.08}}, 24000),
                              54, 128, VolumeEnvelope({{0, 64}, {6, 50}, {30, 36}, {60, 30}}, 3), 2400));
  Instrument pad = Tonal("pad", Cycle({{1, 1.0}, {3, 0.3}, {5, 0.15}, {7, 0.07}}, 17000), 36, 128,
                         VolumeEnvelope({{0, 0}, {16, 44}, {64, 40}}, 2), 400);
  // The pad drifts slowly from side to side.
  pad.Panning.Points = {{0, 22}, {64, 42}, {128, 22}};
  pad.Panning.LoopStart = 0;
  pad.Panning.LoopEnd = 2;
  pad.Panning.Type = 1 | 4;  // on, looping
  instruments.push_back(pad);
  instruments.push_back(Percussion("kick", KickSample(), 56, 128));
  instruments.push_back(Percussion("snare", SnareSample(), 44, 140));
  instruments.push_back(Percussion("hat", HatSample(), 26, 176));
  return instruments;
}

// Am, F, C, G: one bar of 16 rows each.
struct Chord {
  int root;       // semitone
  int bassOctave;
  int padOctave;
  std::uint8_t arpeggio;  // the pad's arpeggio: minor or major third and fifth
};
constexpr Chord kChords[4] = {{A, 2, 3, 0x37}, {F, 2, 3, 0x47}, {C, 2, 4, 0x47}, {G, 2, 3, 0x47}};

struct Tone {
  std::uint32_t row;
  std::uint8_t note;
};

class PatternWriter {
 public:
  PatternWriter(Module& module, std::size_t pattern) : module_(module), pattern_(pattern) {}

  void Put(std::uint32_t row, std::uint32_t channel, Cell cell) { module_.SetCell(pattern_, row, channel, cell); }

  // Bass line: root, root, octave, root, root, fifth in each bar.
  void BassLine() {
    for (std::uint32_t bar = 0; bar < 4; ++bar) {
      const Chord& chord = kChords[bar];
      const std::uint8_t root = Note(chord.root, chord.bassOctave);
      const std::pair<std::uint32_t, int> steps[] = {{0, 0}, {3, 0}, {6, 12}, {8, 0}, {11, 0}, {14, 7}};
      for (auto [row, interval] : steps) {
        Put(bar * 16 + row, BassChannel, {static_cast<std::uint8_t>(root + interval), BassSound, 0, 0, 0});
      }
    }
  }

  // The pad holds each chord and spells it by arpeggio on every row.
  void PadChords() {
    for (std::uint32_t bar = 0; bar < 4; ++bar) {
      const Chord& chord = kChords[bar];
      for (std::uint32_t row = 0; row < 16; ++row) {
        Cell cell{0, 0, 0, Arpeggio, chord.arpeggio};
        if (row == 0) cell = {Note(chord.root, chord.padOctave), PadSound, 0, Arpeggio, chord.arpeggio};
        Put(bar * 16 + row, PadChannel, cell);
      }
    }
  }

  void HatGroove() {
    for (std::uint32_t row = 0; row < 64; row += 2) {
      Put(row, HatChannel, {kC4, HatSound, SetVolume(row % 4 == 0 ? 40 : 22), 0, 0});
    }
  }

  void DrumGroove(bool withSnare, bool fill) {
    for (std::uint32_t bar = 0; bar < 4; ++bar) {
      Put(bar * 16, DrumChannel, {kC4, KickSound, 0, 0, 0});
      Put(bar * 16 + 8, DrumChannel, {kC4, KickSound, 0, 0, 0});
      if (withSnare) {
        Put(bar * 16 + 4, DrumChannel, {kC4, SnareSound, 0, 0, 0});
        Put(bar * 16 + 12, DrumChannel, {kC4, SnareSound, 0, 0, 0});
      }
    }
    if (fill) {
      Put(58, DrumChannel, {kC4, SnareSound, SetVolume(36), 0, 0});
      Put(60, DrumChannel, {kC4, SnareSound, SetVolume(48), 0, 0});
      Put(62, DrumChannel, {kC4, SnareSound, SetVolume(60), 0, 0});
    }
  }

  // The melody and, three rows behind it on the other side, its fading echo.
  void Melody(std::initializer_list<Tone> tones) {
    for (const Tone& tone : tones) {
      Put(tone.row, LeadChannel, {tone.note, LeadSound, 0, 0, 0});
      const std::uint32_t echo = tone.row + 3;
      if (echo < 64) {
        Put(echo, EchoChannel, {tone.note, EchoSound, 0, 0, 0});
        if (echo + 1 < 64) Put(echo + 1, EchoChannel, {0, 0, 0, VolumeSlide, 0x03});
      }
    }
  }

  // Vibrato on the rows that hold a long note.
  void HoldVibrato(std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t row = from; row <= to; ++row) Put(row, LeadChannel, {0, 0, 0, Vibrato, 0x34});
  }

  // A note that glides from the one before instead of starting anew.
  void Glide(std::uint32_t row, std::uint8_t note, std::uint32_t rows) {
    Put(row, LeadChannel, {note, 0, 0, TonePorta, 0x20});
    for (std::uint32_t next = row + 1; next < row + rows; ++next) {
      Put(next, LeadChannel, {0, 0, 0, TonePorta, 0x00});
    }
  }

  void KeyOff(std::uint32_t row) { Put(row, LeadChannel, {kKeyOff, 0, 0, 0, 0}); }

 private:
  Module& module_;
  std::size_t pattern_;
};

}  // namespace

Module DemoTune() {
  Module song;
  song.Name = "form demo tune";
  song.Tracker = "form demotune";
  song.Channels = 6;
  song.Speed = 6;
  song.Bpm = 125;
  song.Flags = 1;
  // The intro plays once; the two verses then loop.
  song.Orders = {0, 1, 2};
  song.RestartPos = 1;
  song.Patterns.resize(3);
  song.Instruments = Instruments();

  PatternWriter intro(song, 0);
  intro.BassLine();
  intro.PadChords();
  intro.HatGroove();
  intro.DrumGroove(false, false);

  PatternWriter first(song, 1);
  first.BassLine();
  first.PadChords();
  first.HatGroove();
  first.DrumGroove(true, false);
  first.Melody({{0, Note(E, 5)}, {6, Note(D, 5)}, {8, Note(C, 5)}, {12, Note(D, 5)}, {14, Note(E, 5)},
                {16, Note(C, 5)}, {24, Note(A, 4)}, {28, Note(C, 5)},
                {32, Note(G, 4)}, {36, Note(C, 5)}, {40, Note(E, 5)}, {44, Note(G, 5)},
                {48, Note(F, 5)}, {56, Note(E, 5)}, {60, Note(D, 5)}});
  first.HoldVibrato(50, 55);

  PatternWriter second(song, 2);
  second.BassLine();
  second.PadChords();
  second.HatGroove();
  second.DrumGroove(true, true);
  second.Melody({{0, Note(A, 5)}, {4, Note(G, 5)}, {6, Note(E, 5)}, {8, Note(C, 5)}, {12, Note(E, 5)},
                 {16, Note(F, 5)}, {20, Note(E, 5)}, {24, Note(C, 5)}, {28, Note(A, 4)},
                 {32, Note(G, 4)}, {40, Note(G, 5)}, {44, Note(E, 5)},
                 {48, Note(D, 5)}, {56, Note(B, 4)}});
  second.Glide(36, Note(E, 5), 4);
  second.HoldVibrato(50, 55);
  second.KeyOff(62);
  return song;
}

std::vector<std::uint8_t> DemoTuneBytes() { return xmwriter::WriteXm(DemoTune()); }

std::vector<std::uint8_t> DemoTuneOnChannels(std::uint16_t channels) {
  Module song = DemoTune();
  const std::uint32_t parts = song.CellChannels();
  song.Channels = channels;
  for (xmwriter::Pattern& pattern : song.Patterns) {
    std::vector<Cell> cells(std::size_t{pattern.Rows} * channels);
    for (std::uint32_t row = 0; row < pattern.Rows; ++row) {
      for (std::uint32_t channel = 0; channel < channels; ++channel) {
        const std::size_t from = std::size_t{row} * parts + channel % parts;
        if (from < pattern.Cells.size()) cells[std::size_t{row} * channels + channel] = pattern.Cells[from];
      }
    }
    pattern.Cells = std::move(cells);
  }
  return xmwriter::WriteXm(song);
}
