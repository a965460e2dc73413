#include "wav_file.h"

#include <bit>

#include "refusal.h"

namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
constexpr uint32_t kHeaderBytes = 44;
constexpr size_t kWriteBuffer = size_t{1} << 20;
// A RIFF file counts its bytes in 32 bits.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

WavFile::WavFile(PartWriter& out, const std::string& name, bool rewritable, uint32_t frameRate)
    : out_(out), name_(name), rewritable_(rewritable), frameRate_(frameRate) {
  held_.reserve(kWriteBuffer);
  held_ = Header();
}

std::vector<uint8_t> WavFile::Header() const {
  const auto data = static_cast<uint32_t>(dataBytes_);
  std::vector<uint8_t> header;
  header.reserve(kHeaderBytes);
  PutTag(header, "RIFF");
  Put32(header, kHeaderBytes - 8 + data);
  PutTag(header, "WAVE");
  PutTag(header, "fmt ");
  Put32(header, 16);
  Put16(header, kPcmFormat);
  Put16(header, kChannels);
  Put32(header, frameRate_);
  Put32(header, frameRate_ * kBlockAlign);
  Put16(header, kBlockAlign);
  Put16(header, kBitsPerSample);
  PutTag(header, "data");
  Put32(header, data);
  return header;
}

void WavFile::Write(const int16_t* samples, size_t count) {
  const uint64_t bytes = uint64_t{count} * sizeof(int16_t);
  if (dataBytes_ + bytes > kMaxDataBytes) throw Refusal(name_ + " would exceed the 4 GiB a WAV file can hold");
  if constexpr (std::endian::native == std::endian::little) {
    const auto* raw = reinterpret_cast<const uint8_t*>(samples);
    held_.insert(held_.end(), raw, raw + bytes);
  } else {
    for (size_t i = 0; i < count; ++i) Put16(held_, static_cast<uint16_t>(samples[i]));
  }
  dataBytes_ += bytes;
  if (held_.size() >= kWriteBuffer) Flush();
}

void WavFile::Flush() {
  out_.Append(held_);
  held_.clear();
}

void WavFile::Finish() {
  Flush();
  if (rewritable_) out_.Overwrite(0, Header());
}
