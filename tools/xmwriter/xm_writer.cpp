/*
 * Serializes a Module record into the bytes of an XM file. WriteXm lays down the song header and
 * order table, then the patterns, then the instruments with their samples. Each part is built in a
 * Bytes buffer and appended, and headers of variable size are built separately so they can be cut
 * or padded to the requested length. Override fields replace only the number written in a header;
 * the contents still come from the vectors, so the two can be made to disagree.
 */
#include "xm_writer.h"

#include <algorithm>
#include <utility>

namespace xmwriter {
namespace {

constexpr size_t kMaxPatternStart = 1 << 20;
// The offset of the size field itself: 17 bytes of signature, 20 of name, 1 marker, 20 of tracker
// name and 2 of version.
constexpr uint32_t kHeaderSizeBase = 60;   // the header size counts from here
// The fields WriteInstrument writes take 241 bytes; zeros fill the rest.
constexpr size_t kInstrumentHeaderBytes = 263;
// Size field 4, name 22, type 1 and sample count 2.
constexpr size_t kEmptyInstrumentBytes = 29;
constexpr size_t kMaxWrittenSampleHeader = 64;
constexpr size_t kEnvelopePoints = 12;

class Bytes {
 public:
  // Keeps the low byte only. U16 and U32 build on this, low part first, so 0x0104 is stored as 04
  // 01.
  void U8(uint32_t v) { out_.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v);
    U16(v >> 16);
  }
  // Writes exactly width bytes: longer text is cut, shorter text padded with zeros, and text that
  // fills the width gets no terminator.
  void Text(const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) U8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  }
  void Append(const std::vector<uint8_t>& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  // Cuts as well as pads, which is how shortened headers are made.
  void Resize(size_t size) { out_.resize(size, 0); }
  size_t Size() const { return out_.size(); }
  std::vector<uint8_t>& Data() { return out_; }

 private:
  std::vector<uint8_t> out_;
};

// Writes 12 points, 48 bytes, however many are given, because the fields that follow have fixed
// offsets.
void WriteEnvelopePoints(Bytes& out, const Envelope& envelope) {
  for (size_t i = 0; i < kEnvelopePoints; ++i) {
    const EnvelopePoint point = i < envelope.Points.size() ? envelope.Points[i] : EnvelopePoint{};
    out.U16(point.X);
    out.U16(point.Y);
  }
}

uint8_t PointCount(const Envelope& envelope) {
  if (envelope.PointCount) return *envelope.PointCount;
  return static_cast<uint8_t>(std::min(envelope.Points.size(), kEnvelopePoints));
}

// Also the factor from frames to the byte units of the header fields. Packed4 counts 1 a frame
// although two share a byte, so its length field is the number of nibbles.
uint32_t FrameBytes(const Sample& sample) { return sample.Format == SampleFormat::Pcm16 ? 2 : 1; }

std::vector<uint8_t> EncodeSampleData(const Sample& sample) {
  // Raw data replaces everything, TrailingBytes included.
  if (sample.RawData) return *sample.RawData;
  Bytes out;
  switch (sample.Format) {
    case SampleFormat::Pcm8: {
      int previous = 0;
      for (int16_t v : sample.Frames) {
        // Stores the difference from the previous frame, modulo 256: 0, 40, 80, 40 become 0, 40,
        // 40, 216. A step from 127 to -128 is -255 and is stored as 1, which a reader adding in 8
        // bits turns back into -128.
        out.U8(static_cast<uint32_t>(v - previous) & 0xFFu);
        previous = v;
      }
      break;
    }
    case SampleFormat::Pcm16: {
      int previous = 0;
      for (int16_t v : sample.Frames) {
        out.U16(static_cast<uint32_t>(v - previous) & 0xFFFFu);
        previous = v;
      }
      break;
    }
    case SampleFormat::Packed4: {
      for (int8_t delta : sample.PackedTable) out.U8(static_cast<uint8_t>(delta));
      // An odd last nibble gets a high half of 0: nibbles 1, 2, 3 become the bytes 0x21 and 0x03,
      // after the 16-byte table.
      for (size_t i = 0; i < sample.Frames.size(); i += 2) {
        const uint32_t low = static_cast<uint32_t>(sample.Frames[i]) & 0xF;
        const uint32_t high = i + 1 < sample.Frames.size() ? static_cast<uint32_t>(sample.Frames[i + 1]) & 0xF : 0;
        out.U8(low | (high << 4));
      }
      break;
    }
  }
  out.Append(sample.TrailingBytes);
  return std::move(out.Data());
}

void WriteSampleHeader(Bytes& out, const Sample& sample, uint32_t headerSize) {
  Bytes header;
  const uint32_t unit = FrameBytes(sample);
  // Overrides are taken as they stand, without the unit factor. Otherwise a 16-bit loop start of
  // 10 frames is written as 20.
  header.U32(sample.LengthField.value_or(static_cast<uint32_t>(sample.Frames.size()) * unit));
  header.U32(sample.LoopStartField.value_or(sample.LoopStart * unit));
  header.U32(sample.LoopLengthField.value_or(sample.LoopLength * unit));
  header.U8(sample.Volume);
  header.U8(static_cast<uint8_t>(sample.FineTune));
  // The low two bits are the loop type and 0x10 marks 16-bit data, so a 16-bit ping-pong loop
  // gives 0x12.
  const uint8_t type = static_cast<uint8_t>((sample.LoopType & 3) | (sample.Format == SampleFormat::Pcm16 ? 0x10 : 0));
  header.U8(sample.TypeField.value_or(type));
  header.U8(sample.Panning);
  header.U8(static_cast<uint8_t>(sample.RelativeNote));
  header.U8(sample.Reserved.value_or(sample.Format == SampleFormat::Packed4 ? 0xAD : 0));
  header.Text(sample.Name, 22);
  // The fields above fill 40 bytes. A smaller headerSize cuts the end of the name first, a larger
  // one adds zeros up to the cap.
  header.Resize(std::min<size_t>(headerSize, kMaxWrittenSampleHeader));
  out.Append(header.Data());
}

void WriteInstrument(Bytes& out, const Instrument& instrument) {
  const size_t bytes =
      instrument.HeaderBytes.value_or(instrument.Samples.empty() ? kEmptyInstrumentBytes : kInstrumentHeaderBytes);
  // Every field is written regardless of the final size, and the Resize below does the cutting. At
  // 29 bytes everything from the sample header size onward falls away.
  Bytes header;
  header.U32(instrument.SizeField.value_or(static_cast<uint32_t>(bytes)));
  header.Text(instrument.Name, 22);
  header.U8(instrument.Type);
  header.U16(instrument.SampleCount.value_or(static_cast<uint16_t>(instrument.Samples.size())));
  header.U32(instrument.SampleHeaderSize);
  for (uint8_t s : instrument.SampleMap) header.U8(s);
  WriteEnvelopePoints(header, instrument.Volume);
  WriteEnvelopePoints(header, instrument.Panning);
  header.U8(PointCount(instrument.Volume));
  header.U8(PointCount(instrument.Panning));
  header.U8(instrument.Volume.Sustain);
  header.U8(instrument.Volume.LoopStart);
  header.U8(instrument.Volume.LoopEnd);
  header.U8(instrument.Panning.Sustain);
  header.U8(instrument.Panning.LoopStart);
  header.U8(instrument.Panning.LoopEnd);
  header.U8(instrument.Volume.Type);
  header.U8(instrument.Panning.Type);
  header.U8(instrument.VibratoType);
  header.U8(instrument.VibratoSweep);
  header.U8(instrument.VibratoDepth);
  header.U8(instrument.VibratoRate);
  header.U16(instrument.FadeOut);
  header.Resize(bytes);
  out.Append(header.Data());

  // XM keeps all sample headers of an instrument together ahead of all its sample data, so these
  // two loops cannot be merged.
  for (const Sample& sample : instrument.Samples) WriteSampleHeader(out, sample, instrument.SampleHeaderSize);
  for (const Sample& sample : instrument.Samples) out.Append(EncodeSampleData(sample));
}

void WritePattern(Bytes& out, const Pattern& pattern, uint32_t channels) {
  std::vector<uint8_t> data;
  // RawData wins over NoData, and both over the cells.
  if (pattern.RawData) {
    data = *pattern.RawData;
  } else if (!pattern.NoData) {
    data = EncodeCells(pattern.Cells, size_t{pattern.Rows} * channels, pattern.Encoding);
  }
  // The fields written here take 9 bytes, whatever HeaderLength says; that value is only stored
  // and moves nothing.
  out.U32(pattern.HeaderLength);
  out.U8(pattern.PackingType);
  out.U16(pattern.Rows);
  out.U16(pattern.PackedSize.value_or(static_cast<uint16_t>(data.size())));
  out.Append(data);
}

}  // namespace

Sample Sample::Pcm8(std::vector<int16_t> frames) {
  Sample sample;
  sample.Format = SampleFormat::Pcm8;
  sample.Frames = std::move(frames);
  return sample;
}

Sample Sample::Pcm16(std::vector<int16_t> frames) {
  Sample sample;
  sample.Format = SampleFormat::Pcm16;
  sample.Frames = std::move(frames);
  return sample;
}

Sample Sample::Packed4(std::array<int8_t, 16> table, std::vector<int16_t> nibbles) {
  Sample sample;
  sample.Format = SampleFormat::Packed4;
  sample.PackedTable = table;
  sample.Frames = std::move(nibbles);
  return sample;
}

// Grows the pattern list and the cells, but not Rows, so a cell in a row beyond Rows is kept and
// never encoded. The index uses the channel count of the moment: with 4 channels, row 2 channel 1
// is cell 9. Set Channels before the first call, or the cells already set shift.
void Module::SetCell(size_t pattern, uint32_t row, uint32_t channel, Cell cell) {
  if (Patterns.size() <= pattern) Patterns.resize(pattern + 1);
  std::vector<Cell>& cells = Patterns[pattern].Cells;
  const size_t index = size_t{row} * CellChannels() + channel;
  if (cells.size() <= index) cells.resize(index + 1);
  cells[index] = cell;
}

// Encodes exactly count cells: missing ones are taken as empty and surplus ones ignored.
std::vector<uint8_t> EncodeCells(const std::vector<Cell>& cells, size_t count, CellEncoding encoding) {
  Bytes out;
  for (size_t i = 0; i < count; ++i) {
    const Cell cell = i < cells.size() ? cells[i] : Cell{};
    const uint8_t fields[5] = {cell.Note, cell.Instrument, cell.Volume, cell.Effect, cell.Param};
    // A reader takes a first byte with bit 7 set for a flag byte, so a Note with that bit cannot
    // be stored bare.
    if (encoding == CellEncoding::Unpacked && (cell.Note & 0x80) == 0) {
      for (uint8_t field : fields) out.U8(field);
      continue;
    }
    uint8_t flags = 0x80;
    // Bit n announces field n. The cell {49, 1, 0, 0, 0} becomes 0x83, 49, 1, and an empty one
    // just 0x80. In Unpacked mode all five bits are set, giving 0x9F and then every field.
    for (int bit = 0; bit < 5; ++bit)
      if (fields[bit] != 0 || encoding == CellEncoding::Unpacked) flags |= static_cast<uint8_t>(1 << bit);
    out.U8(flags);
    for (int bit = 0; bit < 5; ++bit)
      if (flags & (1 << bit)) out.U8(fields[bit]);
  }
  return std::move(out.Data());
}

// SampleMap starts as all zeros, so each note already selects this first sample.
Instrument SingleSampleInstrument(Sample sample) {
  Instrument instrument;
  instrument.Samples.push_back(std::move(sample));
  return instrument;
}

std::vector<uint8_t> WriteXm(const Module& module) {
  Bytes out;
  out.Text("Extended Module: ", 17);
  out.Text(module.Name, 20);
  out.U8(0x1A);
  out.Text(module.Tracker, 20);
  out.U16(module.Version);
  out.U32(module.HeaderSize);
  out.U16(module.SongLength.value_or(static_cast<uint16_t>(module.Orders.size())));
  out.U16(module.RestartPos);
  out.U16(module.Channels);
  out.U16(module.PatternCount.value_or(static_cast<uint16_t>(module.Patterns.size())));
  out.U16(module.InstrumentCount.value_or(static_cast<uint16_t>(module.Instruments.size())));
  out.U16(module.Flags);
  out.U16(module.Speed);
  out.U16(module.Bpm);
  // The table has 256 entries in the file whatever the song length says.
  for (size_t i = 0; i < 256; ++i) out.U8(i < module.Orders.size() ? module.Orders[i] : 0);
  // The first pattern follows the header, wherever its size field puts it;
  // a size pointing beyond any sane header leaves the patterns straight
  // after the order table.
  const size_t patternStart = kHeaderSizeBase + size_t{module.HeaderSize};
  // The default HeaderSize of 276 gives 336, exactly where the order table ends. A smaller one
  // cuts into what was written, so 20 gives 80 and drops the whole table; a larger one leaves
  // zeros before the first pattern.
  if (patternStart <= kMaxPatternStart) out.Resize(patternStart);

  for (const Pattern& pattern : module.Patterns) WritePattern(out, pattern, module.CellChannels());
  for (const Instrument& instrument : module.Instruments) WriteInstrument(out, instrument);
  return std::move(out.Data());
}

}  // namespace xmwriter
