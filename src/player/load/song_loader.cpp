#include "player/load/song_loader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "player/load/load_refusal.h"
#include "player/player_state.h"

static_assert(std::endian::native == std::endian::little,
              "16-bit sample data is read straight into the frames");

namespace {

// Sizes and offsets of the XM structures as stored.
constexpr int32_t kModuleHeaderBytes = 336;  // up to the end of the order table
constexpr uint32_t kHeaderSizeBase = 60;     // the header size field counts from here
constexpr int32_t kPatternHeaderBytes = 9;
constexpr int32_t kInstrumentHeadBytes = 33;       // size .. sample header size
constexpr int32_t kInstrumentExtensionBytes = 208;  // sample map .. fade-out
constexpr int32_t kPackedTableBytes = 16;
constexpr uint32_t kTitleCharacters = 20;
constexpr uint32_t kTitleTerminator = 4;

enum ModuleHeaderOffset : size_t {
  kNameOffset = 17,
  kHeaderSizeOffset = 60,
  kSongLengthOffset = 64,
  kRestartOffset = 66,
  kChannelsOffset = 68,
  kPatternsOffset = 70,
  kInstrumentsOffset = 72,
  kFlagsOffset = 74,
  kSpeedOffset = 76,
  kBpmOffset = 78,
  kOrdersOffset = 80,
};

// Notes why the module is turned down, for the tools that name it; the
// result is what the failing step returns.
bool Refuse(PlayerState& player, LoadRefusalReason reason, uint64_t value = 0, uint32_t instrument = 0,
            uint32_t sample = 0) {
  player.LoadRefusal = {reason, instrument, sample, value};
  return false;
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return U16(p) | (static_cast<uint32_t>(U16(p + 2)) << 16); }

// Reads one byte; a source that has ended leaves it 0.
uint8_t ReadByte(SongSource& source) {
  uint8_t b = 0;
  SourceRead(source, &b, 1);
  return b;
}

void CopyTitle(char* title, const uint8_t* name) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < kTitleCharacters; ++i)
    if (name[i] >= 0x20 && name[i] <= 0x7F) title[n++] = static_cast<char>(name[i]);
  std::memset(title + n, 0, kTitleTerminator);
}

// Allocation that refuses sizes beyond what a size_t or the arena can hold,
// so sizes computed from hostile fields cannot wrap into small blocks.
void* AllocChecked(SongArena& arena, uint64_t bytes) {
  if (bytes > arena.Limit) return nullptr;
  return PlayerAlloc(arena, static_cast<size_t>(bytes));
}

bool AllocMainBlock(PlayerState& player, uint32_t instrumentRecords) {
  XmSong& song = player.Song;
  const size_t voices = AlignForPlayerAlloc(sizeof(MixVoice) * 2 * song.ChannelCount);
  const size_t channels = AlignForPlayerAlloc(sizeof(MusicChannel) * song.ChannelCount);
  const size_t patterns = AlignForPlayerAlloc(sizeof(XmPattern) * song.PatternCount);
  const size_t instruments = sizeof(XmInstrument) * instrumentRecords;
  auto* block = static_cast<uint8_t*>(PlayerAlloc(player.PlayerHeap, voices + channels + patterns + instruments));
  if (block == nullptr) return Refuse(player, LoadRefusalReason::OutOfMemory);
  song.Voices = reinterpret_cast<MixVoice*>(block);
  song.Channels = reinterpret_cast<MusicChannel*>(block + voices);
  song.Patterns = reinterpret_cast<XmPattern*>(block + voices + channels);
  song.Instruments = reinterpret_cast<XmInstrument*>(block + voices + channels + patterns);
  for (uint32_t n = 0; n < song.ChannelCount; ++n) {
    MixVoice& voice = song.Voices[2 * n];
    voice.StepWhole = 1;
    song.Channels[n].Voice = &voice;
  }
  return true;
}

void DecodeCell(SongSource& source, PatternCell& cell, uint32_t instrumentCount) {
  const uint8_t b = ReadByte(source);
  if (b & 0x80) {
    if (b & 0x01) cell.Note = ReadByte(source);
    if (b & 0x02) cell.Instrument = ReadByte(source);
    if (b & 0x04) cell.VolumeCommand = ReadByte(source);
    if (b & 0x08) cell.Effect = ReadByte(source);
    if (b & 0x10) cell.EffectParam = ReadByte(source);
  } else {
    cell.Note = b;
    cell.Instrument = ReadByte(source);
    cell.VolumeCommand = ReadByte(source);
    cell.Effect = ReadByte(source);
    cell.EffectParam = ReadByte(source);
  }
  if (cell.Instrument > instrumentCount) cell.Instrument = 0;
}

bool LoadStoredPattern(PlayerState& player, XmPattern& pattern, uint32_t instrumentCount) {
  SongSource& source = player.SongSource;
  uint8_t header[kPatternHeaderBytes] = {};
  SourceRead(source, header, kPatternHeaderBytes);
  pattern.RowCount = U16(header + 5);
  pattern.PackedSize = U16(header + 7);
  const size_t cellCount = size_t{pattern.RowCount} * player.Song.ChannelCount;
  pattern.Cells = static_cast<PatternCell*>(PlayerAlloc(player.PlayerHeap, cellCount * sizeof(PatternCell)));
  if (pattern.Cells == nullptr) return Refuse(player, LoadRefusalReason::OutOfMemory);
  if (pattern.PackedSize == 0) return true;
  if (cellCount == 0) {
    // A pattern without rows that claims data: it stays empty, and one cell
    // is read and dropped, so what follows is read from where the format's
    // decoding (which always takes at least one cell) leaves it.
    PatternCell dropped{};
    DecodeCell(source, dropped, instrumentCount);
    return true;
  }
  for (size_t i = 0; i < cellCount; ++i) DecodeCell(source, pattern.Cells[i], instrumentCount);
  return true;
}

// Keeps what the envelope step will read inside the twelve stored points: a
// count above twelve uses the twelve, and a sustain or loop that names a
// point at or past the count is switched off (such a sustain never holds and
// such a loop end is never reached anyway; only a loop start out of range
// would be followed).
void SanitiseEnvelope(uint8_t& pointCount, uint8_t& type, uint8_t sustain, uint8_t loopStart, uint8_t loopEnd) {
  if (pointCount > kEnvelopePoints) pointCount = kEnvelopePoints;
  if (pointCount < 2) {
    type = 0;
    return;
  }
  if (sustain >= pointCount) type &= static_cast<uint8_t>(~EnvelopeSustain);
  if (loopStart >= pointCount || loopEnd >= pointCount) type &= static_cast<uint8_t>(~EnvelopeLoop);
}

void ReadEnvelope(const uint8_t* p, EnvelopePoint* points) {
  for (uint32_t i = 0; i < kEnvelopePoints; ++i) {
    points[i].X = U16(p + 4 * i);
    points[i].Y = U16(p + 4 * i + 2);
  }
}

void ParseExtension(const uint8_t* p, XmInstrument& instrument) {
  std::memcpy(instrument.SampleMap, p, kSampleMapNotes);
  p += kSampleMapNotes;
  ReadEnvelope(p, instrument.VolumeEnvelope);
  p += 4 * kEnvelopePoints;
  ReadEnvelope(p, instrument.PanningEnvelope);
  p += 4 * kEnvelopePoints;
  instrument.VolumePointCount = p[0];
  instrument.PanningPointCount = p[1];
  instrument.VolumeSustain = p[2];
  instrument.VolumeLoopStart = p[3];
  instrument.VolumeLoopEnd = p[4];
  instrument.PanningSustain = p[5];
  instrument.PanningLoopStart = p[6];
  instrument.PanningLoopEnd = p[7];
  instrument.VolumeType = p[8];
  instrument.PanningType = p[9];
  instrument.VibratoType = p[10];
  instrument.VibratoSweep = p[11];
  instrument.VibratoDepth = p[12];
  instrument.VibratoRate = p[13];
  instrument.FadeOutStep = U16(p + 14);
}

// A sample header as the file stores it; a short header leaves the rest 0.
enum SampleHeaderOffset : size_t {
  kSampleLength = 0,
  kSampleLoopStart = 4,
  kSampleLoopLength = 8,
  kSampleVolume = 12,
  kSampleFineTune = 13,
  kSampleType = 14,
  kSamplePanning = 15,
  kSampleRelativeNote = 16,
  kSampleReserved = 17,
};
constexpr uint8_t kType16Bit = 0x10;
constexpr uint8_t kTypeLoopMask = 0x03;

bool LoadSampleHeader(PlayerState& player, uint32_t headerSize, XmSample*& slot, uint32_t instrumentNumber,
                      uint32_t sampleNumber) {
  uint8_t header[kMaxSampleHeaderSize] = {};
  SourceRead(player.SongSource, header, static_cast<int32_t>(headerSize));
  const uint8_t type = header[kSampleType];
  uint32_t length = U32(header + kSampleLength);
  uint32_t loopStart = U32(header + kSampleLoopStart);
  uint32_t loopLength = U32(header + kSampleLoopLength);
  const uint8_t is16Bit = (type & kType16Bit) ? 1 : 0;
  if (is16Bit) {
    length >>= 1;
    loopStart >>= 1;
    loopLength >>= 1;
  }
  // Signed comparisons, as the format's loop fields are used; a loop field
  // that is negative cannot describe a loop inside the sample, so it turns
  // the loop off like a loop of length 0 does. Sums are taken in 64 bits.
  const int64_t signedLength = static_cast<int32_t>(length);
  int64_t start = static_cast<int32_t>(loopStart);
  int64_t span = static_cast<int32_t>(loopLength);
  uint8_t loopType = type & kTypeLoopMask;
  if (start < 0 || span < 0) span = 0;
  if (start >= signedLength) start = signedLength;
  if (start + span >= signedLength) span = signedLength - start;
  if (loopType == LoopNone || span <= 0) {
    loopType = LoopNone;
    start = 0;
    span = signedLength;
  }

  const uint64_t bytes = sizeof(XmSample) + (uint64_t{length} + kGuardFrames) * sizeof(int16_t);
  auto* block = static_cast<uint8_t*>(AllocChecked(player.PlayerHeap, bytes));
  if (block == nullptr) {
    // A length the data step would turn down anyway is named as such.
    const auto reason = length >= kMaxSampleFrames ? LoadRefusalReason::SampleTooLong : LoadRefusalReason::OutOfMemory;
    return Refuse(player, reason, reason == LoadRefusalReason::SampleTooLong ? length : 0, instrumentNumber,
                  sampleNumber);
  }
  // Granted, so length is far below 2^31 and the signed fields hold it.
  auto* sample = reinterpret_cast<XmSample*>(block);
  sample->Length = static_cast<int32_t>(length);
  sample->LoopStart = static_cast<int32_t>(start);
  sample->LoopLength = static_cast<int32_t>(span);
  sample->Volume = header[kSampleVolume];
  sample->FineTune = static_cast<int8_t>(header[kSampleFineTune]);
  sample->Is16Bit = is16Bit;
  sample->Panning = header[kSamplePanning];
  sample->RelativeNote = static_cast<int8_t>(header[kSampleRelativeNote]);
  sample->Packing = header[kSampleReserved];
  sample->LoopType = loopType;
  sample->Data = reinterpret_cast<const int16_t*>(block + sizeof(XmSample));
  slot = sample;
  return true;
}

int16_t* FramesOf(XmSample& sample) {
  return reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(&sample) + sizeof(XmSample));
}

// 4-bit packed data: the bytes are read into the upper part of the frame
// area and expanded forward; each byte's four output bytes never reach a
// byte still to be read (bytes at 3m.., m = byte count, frames 4k..4k+3).
void DecodePacked(SongSource& source, XmSample& sample) {
  int8_t table[kPackedTableBytes] = {};
  SourceRead(source, table, kPackedTableBytes);
  int16_t* frames = FramesOf(sample);
  const uint32_t count = (static_cast<uint32_t>(sample.Length) + 1) / 2;
  uint8_t* packed = reinterpret_cast<uint8_t*>(frames) + 3 * size_t{count};
  SourceRead(source, packed, static_cast<int32_t>(count));
  uint8_t value = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const uint8_t b = packed[k];
    value = static_cast<uint8_t>(value + table[b & 0x0F]);
    frames[2 * k] = static_cast<int16_t>(value << 8);
    value = static_cast<uint8_t>(value + table[b >> 4]);
    frames[2 * k + 1] = static_cast<int16_t>(value << 8);
  }
}

// Delta-coded PCM: 8-bit bytes are read into the upper half of the frames
// and widened forward (frame i is written after byte i is taken), 16-bit
// frames straight in; then one running 16-bit sum decodes both.
void DecodePcm(SongSource& source, XmSample& sample) {
  int16_t* frames = FramesOf(sample);
  const uint32_t length = static_cast<uint32_t>(sample.Length);
  if (sample.Is16Bit) {
    SourceRead(source, frames, static_cast<int32_t>(2 * length));
  } else {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(frames) + length;
    SourceRead(source, bytes, static_cast<int32_t>(length));
    for (uint32_t i = 0; i < length; ++i) {
      const uint8_t b = bytes[i];
      frames[i] = static_cast<int16_t>(b << 8);
    }
  }
  uint16_t sum = 0;
  for (uint32_t i = 0; i < length; ++i) {
    sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(frames[i]));
    frames[i] = static_cast<int16_t>(sum);
  }
}

// The frame at the loop end repeats the frame the mixer reaches next, so
// interpolation across the loop end needs no look-back.
void WriteLoopGuard(XmSample& sample) {
  int16_t* frames = FramesOf(sample);
  const int32_t end = sample.LoopStart + sample.LoopLength;
  if (sample.LoopType == LoopForward) frames[end] = frames[sample.LoopStart];
  if (sample.LoopType == LoopPingPong) frames[end] = frames[end - 1];
}

// number: the instrument's, counted from 1.
bool LoadInstrument(PlayerState& player, XmInstrument& instrument, uint32_t number) {
  SongSource& source = player.SongSource;
  uint8_t head[kInstrumentHeadBytes] = {};
  SourceRead(source, head, kInstrumentHeadBytes);
  const uint32_t size = U32(head);
  const uint32_t sampleCount = head[27];
  const uint32_t sampleHeaderSize = U32(head + 29);
  if (sampleCount != 0) {
    if (sampleCount > kMaxInstrumentSamples)
      return Refuse(player, LoadRefusalReason::TooManySamples, sampleCount, number);
    if (sampleHeaderSize > kMaxSampleHeaderSize)
      return Refuse(player, LoadRefusalReason::SampleHeaderSize, sampleHeaderSize, number);
    uint8_t extension[kInstrumentExtensionBytes] = {};
    SourceRead(source, extension, kInstrumentExtensionBytes);
    ParseExtension(extension, instrument);
    SourceSeek(source, static_cast<int32_t>(size - (kInstrumentHeadBytes + kInstrumentExtensionBytes)),
               kSeekFromCurrent);
  } else {
    SourceSeek(source, static_cast<int32_t>(size - kInstrumentHeadBytes), kSeekFromCurrent);
  }
  instrument.FadeOutStep = static_cast<uint16_t>(instrument.FadeOutStep * 2);
  SanitiseEnvelope(instrument.VolumePointCount, instrument.VolumeType, instrument.VolumeSustain,
                   instrument.VolumeLoopStart, instrument.VolumeLoopEnd);
  SanitiseEnvelope(instrument.PanningPointCount, instrument.PanningType, instrument.PanningSustain,
                   instrument.PanningLoopStart, instrument.PanningLoopEnd);
  if (sampleCount == 0) return true;

  for (uint32_t s = 0; s < sampleCount; ++s)
    if (!LoadSampleHeader(player, sampleHeaderSize, instrument.Samples[s], number, s + 1)) return false;
  for (uint32_t s = 0; s < sampleCount; ++s) {
    XmSample& sample = *instrument.Samples[s];
    if (static_cast<uint32_t>(sample.Length) >= kMaxSampleFrames)
      return Refuse(player, LoadRefusalReason::SampleTooLong, static_cast<uint32_t>(sample.Length), number, s + 1);
    if (sample.Packing == kPackedSampleMarker)
      DecodePacked(source, sample);
    else
      DecodePcm(source, sample);
    WriteLoopGuard(sample);
  }
  return true;
}

}  // namespace

int LoadSong(PlayerState& player) {
  XmSong& song = player.Song;
  SongSource& source = player.SongSource;
  song = XmSong{};
  player.LoadRefusal = {};
  player.EmptySample = XmSample{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kEmptySampleFrames};

  uint8_t header[kModuleHeaderBytes] = {};
  SourceRead(source, header, kModuleHeaderBytes);
  SourceSeek(source, static_cast<int32_t>(kHeaderSizeBase + U32(header + kHeaderSizeOffset)), kSeekFromStart);
  CopyTitle(player.SongTitle, header + kNameOffset);

  const uint16_t channelWord = U16(header + kChannelsOffset);
  const uint32_t storedPatterns = U16(header + kPatternsOffset);
  song.SongLength = U16(header + kSongLengthOffset);
  song.RestartPos = U16(header + kRestartOffset);
  song.HeaderChannels = static_cast<uint8_t>(channelWord);
  song.GlobalVolSlideSpeed = static_cast<uint8_t>(channelWord >> 8);
  song.InstrumentCount = U16(header + kInstrumentsOffset);
  song.Flags = U16(header + kFlagsOffset);
  song.DefaultSpeed = U16(header + kSpeedOffset);
  song.DefaultBpm = U16(header + kBpmOffset);
  std::memcpy(song.Orders, header + kOrdersOffset, kOrderTableSize);

  if (storedPatterns == 0) return Refuse(player, LoadRefusalReason::NoPatterns);
  if (song.SongLength == 0 || song.SongLength > kMaxSongLength)
    return Refuse(player, LoadRefusalReason::SongLength, song.SongLength);
  const uint32_t highestPattern = *std::max_element(song.Orders, song.Orders + song.SongLength);
  song.PatternCount = static_cast<uint16_t>(std::max(highestPattern + 1, storedPatterns));

  song.ChannelCount = song.HeaderChannels;
  if (song.ChannelCount == 0 || song.ChannelCount > kMaxChannels)
    return Refuse(player, LoadRefusalReason::ChannelCount, song.ChannelCount);

  // At least one instrument record, all zero, so that a song without
  // instruments still has an instrument 0 to look up: it has no samples and
  // every note of it plays EmptySample.
  const uint32_t instrumentCount = song.InstrumentCount & 0xFFu;
  if (!AllocMainBlock(player, std::max(instrumentCount, 1u))) return 0;

  SetTempo(song, song.DefaultBpm);
  song.GlobalVolume = kMaxVolume;
  song.Speed = song.DefaultSpeed;

  for (uint32_t p = 0; p < storedPatterns; ++p)
    if (!LoadStoredPattern(player, song.Patterns[p], instrumentCount)) return 0;
  for (uint32_t p = storedPatterns; p <= highestPattern; ++p) {
    XmPattern& pattern = song.Patterns[p];
    pattern.RowCount = kMissingPatternRows;
    pattern.PackedSize = 0;
    pattern.Cells = static_cast<PatternCell*>(
        PlayerAlloc(player.PlayerHeap, sizeof(PatternCell) * kMissingPatternRows * song.ChannelCount));
    if (pattern.Cells == nullptr) return Refuse(player, LoadRefusalReason::OutOfMemory);
  }

  song.TickFramesLeft = 0;
  song.Tick = 0;
  song.PatternDelayTicks = 0;
  song.NextOrder = 0;
  song.NextRow = 0;
  song.PlayTimeMs = 0;

  for (uint32_t i = 0; i < instrumentCount; ++i)
    if (!LoadInstrument(player, song.Instruments[i], i + 1)) return 0;
  return 1;
}
