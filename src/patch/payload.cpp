/*
 * Finds the signature in an open file and then hands out the record stream behind it. FindPayload
 * runs FindSignature over overlapping blocks and leaves the file just past the header, which is
 * where a PayloadReader made next must start. The reader keeps one block with two positions,
 * begin_ for the next byte to hand out and end_ for the end of what was read; a read that needs
 * more goes through Refill. Running out of file raises "End of file" in both halves.
 */
#include "patch/payload.h"

#include <algorithm>
#include <cstring>
#include <memory>

std::string ScanText(const std::uint8_t* window) {
  std::string text;
  for (std::size_t i = 0; i < kSignatureSize; ++i) text += std::to_string(window[i]);
  return text;
}

namespace {

constexpr std::size_t kReadBlock = 1024 * 1024;

}  // namespace

// The search looks for the signature's last byte, the header's "H", which
// is rare in program code, and only such a place gets the full test.
std::optional<std::size_t> FindSignature(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kSignatureSize) return std::nullopt;
  const std::uint8_t* const end = bytes.data() + bytes.size();
  const std::uint8_t* p = bytes.data() + kSignatureSize - 1;
  while (p < end) {
    p = static_cast<const std::uint8_t*>(std::memchr(p, kIpsHeader[kIpsHeaderSize - 1], static_cast<std::size_t>(end - p)));
    if (p == nullptr) break;
    const std::uint8_t* const start = p - (kSignatureSize - 1);
    // The four cheap tests come first because ScanText builds a string; start cannot fall before
    // the span, as p began at index 8.
    if (start[0] == 0 && start[1] == 0 && start[2] == 0 && start[3] == 0 && ScanText(start) == kSignatureText) {
      return static_cast<std::size_t>(start - bytes.data());
    }
    ++p;
  }
  return std::nullopt;
}

FindPayloadResult FindPayload(FileRoutines& files, FileHandle file) {
  // Blocks overlap by the signature's length less one, so an occurrence
  // across a block boundary is found, and the first one always wins.
  constexpr std::size_t kBufferSize = kScanBlock + kSignatureSize - 1;
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kBufferSize]);
  std::uint64_t bufferStart = 0;
  std::size_t filled = 0;
  files.Seek(file, 0);
  for (;;) {
    const std::size_t got = files.ReadUpTo(file, buffer.get() + filled, kBufferSize - filled);
    filled += got;
    if (const auto at = FindSignature(std::span(buffer.get(), filled))) {
      const std::uint64_t start = bufferStart + *at;
      std::uint8_t header[kIpsHeaderSize];
      // The scan has read ahead, so the file is put back: for a signature at 1000 it seeks to
      // 1004, reads five bytes, stands at 1009 and returns 1001.
      files.Seek(file, start + kZeroPrefixSize);
      const std::size_t arrived = files.ReadUpTo(file, header, kIpsHeaderSize);
      return {IsPlainIps(std::span(header, arrived)), start + 1};
    }
    if (got == 0) RaiseFileError(kEndOfFile);
    // The last 8 bytes are too few to hold a whole signature but may begin one. After a first full
    // read of 262152 bytes, bufferStart becomes 262144.
    const std::size_t keep = std::min(filled, kSignatureSize - 1);
    std::memmove(buffer.get(), buffer.get() + filled - keep, keep);
    bufferStart += filled - keep;
    filled = keep;
  }
}

PayloadReader::PayloadReader(FileRoutines& files, FileHandle file)
    : files_(files), file_(file), buffer_(new std::uint8_t[kReadBlock]) {}

void PayloadReader::Refill() {
  begin_ = 0;
  end_ = files_.ReadUpTo(file_, buffer_.get(), kReadBlock);
  refilled_ += end_;
  if (end_ == 0) RaiseFileError(kEndOfFile);
}

std::uint32_t PayloadReader::ReadBigEndian(std::size_t width) {
  std::uint32_t value = 0;
  if (end_ - begin_ >= width) {
    // The usual case: the field lies whole in the buffer.
    for (std::size_t i = 0; i < width; ++i) value = value << 8 | buffer_[begin_ + i];
    begin_ += width;
    return value;
  }
  // A field cut by the block's end is gathered byte by byte, refilling midway.
  for (std::size_t i = 0; i < width; ++i) {
    if (begin_ == end_) Refill();
    value = value << 8 | buffer_[begin_++];
  }
  return value;
}

std::uint32_t PayloadReader::ReadOffset() { return ReadBigEndian(kOffsetFieldSize); }

std::uint16_t PayloadReader::ReadSize() { return static_cast<std::uint16_t>(ReadBigEndian(kSizeFieldSize)); }

RunRecordData PayloadReader::ReadRun() {
  const auto length = static_cast<std::uint16_t>(ReadBigEndian(kRunLengthFieldSize));
  const auto value = static_cast<std::uint8_t>(ReadBigEndian(kRunValueFieldSize));
  return {length, value};
}

std::span<const std::uint8_t> PayloadReader::ReadDataChunk(std::size_t most) {
  // Returns before the refill, which would raise at the end of the file though nothing was asked
  // for.
  if (most == 0) return {};
  if (begin_ == end_) Refill();
  const std::size_t count = std::min(most, end_ - begin_);
  const std::span<const std::uint8_t> chunk(buffer_.get() + begin_, count);
  begin_ += count;
  return chunk;
}

void PayloadReader::SkipData(std::size_t count) {
  while (count > 0) count -= ReadDataChunk(count).size();
}
