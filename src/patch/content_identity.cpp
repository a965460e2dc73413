#include "patch/content_identity.h"

#include <memory>

#include "patch/crc32.h"
#include "patch/hex_text.h"

namespace {

// Few enough reads that their calls cost little next to the CRC, and small
// enough for a block to stay in the processor's cache between its read and
// its CRC (measured with patch-bench: 64 KB took some 8% longer).
constexpr std::size_t kIdentityBlock = 256 * 1024;

}  // namespace

std::string Crc32Text(std::uint32_t crc) {
  std::string text(8, '0');
  for (std::size_t digit = 0; digit < text.size(); ++digit) text[digit] = kHexDigits[crc >> (28 - 4 * digit) & 0xF];
  return text;
}

std::string ContentIdentityText(const ContentIdentity& identity) {
  return std::to_string(identity.size) + " bytes, CRC-32 " + Crc32Text(identity.crc32);
}

ContentIdentity IdentityOfBytes(ByteSpan bytes) { return {bytes.size(), Crc32(bytes)}; }

ContentIdentity ReadContentIdentity(FileRoutines& files, FileHandle file) {
  files.Seek(file, 0);
  // Not cleared: only the bytes a read filled are looked at.
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kIdentityBlock]);
  ContentIdentity identity;
  for (;;) {
    const std::size_t got = files.ReadUpTo(file, block.get(), kIdentityBlock);
    if (got == 0) break;
    identity.crc32 = Crc32(std::span(block.get(), got), identity.crc32);
    identity.size += got;
  }
  return identity;
}
