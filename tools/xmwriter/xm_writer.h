// xm_writer: builds XM modules in memory, for tests, fuzz seeds and tools.
//
// Describe the module as plain data and call WriteXm:
//
//   xmwriter::Module song;                  // 4 channels, speed 6, 125 BPM
//   song.Orders = {0};
//   song.Patterns.resize(1);                // 64 empty rows
//   song.SetCell(0, 0, 0, {49, 1, 0, 0, 0});  // C-4, instrument 1, row 0, channel 0
//   xmwriter::Instrument& lead = song.Instruments.emplace_back();
//   lead.Samples.push_back(xmwriter::Sample::Pcm8({0, 40, 80, 40, 0, -40}));
//   lead.Volume.Points = {{0, 64}, {10, 32}};
//   lead.Volume.Type = 1;
//   std::vector<uint8_t> bytes = xmwriter::WriteXm(song);
//
// Every field the file stores is written from these records; counts and
// sizes are derived from the contents unless an override (the std::optional
// fields) says otherwise, which is how deliberately broken files are made.
// Sample frames are given as plain values and stored delta-encoded, as XM
// keeps them. All multi-byte fields are little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xmwriter {

// One pattern cell. Note 0 is none, 1..96 a note, 97 key-off.
struct Cell {
  uint8_t Note = 0;
  uint8_t Instrument = 0;
  uint8_t Volume = 0;  // volume-column byte
  uint8_t Effect = 0;
  uint8_t Param = 0;
};

enum class CellEncoding {
  Packed,    // a flag byte announcing the non-zero fields, then those fields
  Unpacked,  // five bytes per cell (cells whose Note has bit 7 set are packed)
};

struct Pattern {
  uint16_t Rows = 64;
  // Rows x cell channels cells, row after row; shorter means empty cells.
  std::vector<Cell> Cells;
  CellEncoding Encoding = CellEncoding::Packed;
  // Write packed size 0 and no cell data at all.
  bool NoData = false;
  // Bytes written as the pattern's data instead of the encoded cells.
  std::optional<std::vector<uint8_t>> RawData;
  // Overrides of the written header fields.
  std::optional<uint16_t> PackedSize;
  uint32_t HeaderLength = 9;
  uint8_t PackingType = 0;
};

struct EnvelopePoint {
  uint16_t X = 0;
  uint16_t Y = 0;
};

struct Envelope {
  std::vector<EnvelopePoint> Points;  // the first 12 are stored
  uint8_t Sustain = 0;
  uint8_t LoopStart = 0;
  uint8_t LoopEnd = 0;
  uint8_t Type = 0;  // bit 0 on, bit 1 sustain, bit 2 loop
  // Point count written instead of Points.size().
  std::optional<uint8_t> PointCount;
};

enum class SampleFormat {
  Pcm8,    // 8-bit frames, delta-encoded
  Pcm16,   // 16-bit frames, delta-encoded
  Packed4, // 4-bit packed: a 16-byte table of 8-bit deltas and nibble indices
};

struct Sample {
  SampleFormat Format = SampleFormat::Pcm8;
  // Pcm8: values -128..127; Pcm16: -32768..32767; Packed4: the nibbles
  // 0..15, each selecting a table entry (two per byte, low nibble first).
  std::vector<int16_t> Frames;
  std::array<int8_t, 16> PackedTable{};  // Packed4 only
  // Loop in frames (written in bytes for 16-bit data).
  uint32_t LoopStart = 0;
  uint32_t LoopLength = 0;
  uint8_t LoopType = 0;  // 0 none, 1 forward, 2 ping-pong (3 allowed)
  uint8_t Volume = 64;
  int8_t FineTune = 0;
  uint8_t Panning = 128;
  int8_t RelativeNote = 0;
  std::string Name;
  // Overrides of the written header fields (raw values as stored).
  std::optional<uint32_t> LengthField;
  std::optional<uint32_t> LoopStartField;
  std::optional<uint32_t> LoopLengthField;
  std::optional<uint8_t> TypeField;
  std::optional<uint8_t> Reserved;  // default 0xAD for Packed4, else 0
  // Bytes written as the sample's data instead of the encoded frames.
  std::optional<std::vector<uint8_t>> RawData;
  // Bytes written after the sample's data (e.g. the odd byte of a 16-bit
  // sample whose length field is odd).
  std::vector<uint8_t> TrailingBytes;

  static Sample Pcm8(std::vector<int16_t> frames);
  static Sample Pcm16(std::vector<int16_t> frames);
  static Sample Packed4(std::array<int8_t, 16> table, std::vector<int16_t> nibbles);
};

struct Instrument {
  std::string Name;
  uint8_t Type = 0;
  std::vector<Sample> Samples;
  std::array<uint8_t, 96> SampleMap{};  // sample number per note
  Envelope Volume;
  Envelope Panning;
  uint8_t VibratoType = 0;
  uint8_t VibratoSweep = 0;
  uint8_t VibratoDepth = 0;
  uint8_t VibratoRate = 0;
  uint16_t FadeOut = 0;
  // Bytes of the instrument header as written: 263 with samples; without
  // samples 29 (the common short form, without the sample header size) or
  // anything from 33 up. The size field says this unless overridden.
  std::optional<uint32_t> HeaderBytes;
  // Overrides of the written header fields.
  std::optional<uint32_t> SizeField;
  std::optional<uint16_t> SampleCount;
  // The sample header size field and the bytes written per sample header
  // (40 is the standard; below 40 the header is cut short, above it padded,
  // but never beyond 64 bytes, so huge broken values stay cheap).
  uint32_t SampleHeaderSize = 40;
};

struct Module {
  std::string Name;                // up to 20 bytes are stored
  std::string Tracker = "xm_writer";
  uint16_t Version = 0x0104;
  // Patterns start at 60 + HeaderSize (or straight after the order table
  // when that is beyond 1 MiB, so huge broken values stay cheap).
  uint32_t HeaderSize = 276;
  uint16_t RestartPos = 0;
  uint16_t Channels = 4;           // the whole stored word; its low byte lays out the cells
  uint16_t Flags = 1;              // bit 0: linear frequency table
  uint16_t Speed = 6;
  uint16_t Bpm = 125;
  std::vector<uint8_t> Orders;     // the first 256 are stored
  std::vector<Pattern> Patterns;
  std::vector<Instrument> Instruments;
  // Overrides of the written header fields.
  std::optional<uint16_t> SongLength;       // default Orders.size()
  std::optional<uint16_t> PatternCount;     // default Patterns.size()
  std::optional<uint16_t> InstrumentCount;  // default Instruments.size()

  // Channels a pattern row holds in the file: the low byte of Channels.
  uint32_t CellChannels() const { return Channels & 0xFFu; }
  // Sets a cell, growing the pattern's cell list as needed.
  void SetCell(size_t pattern, uint32_t row, uint32_t channel, Cell cell);
};

// The module's bytes.
std::vector<uint8_t> WriteXm(const Module& module);

// Pattern data bytes for cells in the chosen encoding (what WriteXm stores).
std::vector<uint8_t> EncodeCells(const std::vector<Cell>& cells, size_t count, CellEncoding encoding);

// An instrument with one sample mapped to every note.
Instrument SingleSampleInstrument(Sample sample);

}  // namespace xmwriter
