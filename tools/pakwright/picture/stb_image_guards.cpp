#include "picture/stb_image_guards.h"

#include <string_view>

namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kHuffmanTables = 0xC4;
constexpr int kMostCodes = 256;

bool IsRestart(std::uint8_t code) { return code >= 0xD0 && code <= 0xD7; }

// Bytes past the end read as zero, as the decoder reads them.
std::uint8_t ByteAt(ByteSpan file, std::size_t at) { return at < file.size() ? file[at] : 0; }

// The tables of one segment, walked as the decoder walks them: its length
// counts down by each table's 17 bytes and codes, whatever they overrun.
std::optional<std::string> CheckTables(ByteSpan file, std::size_t segment) {
  int left = ByteAt(file, segment) << 8 | ByteAt(file, segment + 1);
  left -= 2;
  for (std::size_t at = segment + 2; left > 0 && at < file.size();) {
    const std::uint8_t kind = file[at];
    if (kind >> 4 > 1 || (kind & 15) > 3) return std::nullopt;  // the decoder stops here
    int codes = 0;
    for (std::size_t i = 1; i <= 16; ++i) codes += ByteAt(file, at + i);
    if (codes > kMostCodes) {
      return "its Huffman table at " + OffsetText(at) + " lists " + std::to_string(codes) + " codes, more than the " +
             std::to_string(kMostCodes) + " there can be";
    }
    at += 17 + static_cast<std::size_t>(codes);
    left -= 17 + codes;
  }
  return std::nullopt;
}

// Where the compressed data after a scan header ends: at the first marker
// that is neither a stuffed zero nor a restart.
std::size_t EndOfScanData(ByteSpan file, std::size_t at) {
  while (at + 1 < file.size()) {
    if (file[at] != kMarker) {
      ++at;
      continue;
    }
    std::size_t code = at + 1;
    while (code < file.size() && file[code] == kMarker) ++code;
    if (code < file.size() && file[code] != 0 && !IsRestart(file[code])) return code - 1;
    at = code + 1;
  }
  return file.size();
}

}  // namespace

std::optional<std::string> OversizedHuffmanTable(ByteSpan file) {
  std::size_t at = 0;
  while (at < file.size() && file[at] == kMarker) ++at;
  if (at == 0 || at >= file.size() || file[at] != kStartOfImage) return std::nullopt;
  ++at;
  // Every segment the decoder could reach: between segments it skips
  // whatever is not a marker, and fill bytes before one.
  while (at < file.size()) {
    if (file[at] != kMarker) {
      ++at;
      continue;
    }
    while (at < file.size() && file[at] == kMarker) ++at;
    if (at >= file.size()) break;
    const std::uint8_t code = file[at++];
    if (code == kEndOfImage) break;
    if (code == 0 || code == kStartOfImage || IsRestart(code)) continue;  // no segment follows
    if (code == kHuffmanTables) {
      if (auto problem = CheckTables(file, at)) return problem;
    }
    const std::size_t length = static_cast<std::size_t>(ByteAt(file, at) << 8 | ByteAt(file, at + 1));
    at += length;
    if (code == kStartOfScan) at = EndOfScanData(file, at);
  }
  return std::nullopt;
}

std::optional<Bytes> WithoutEmptyPngData(ByteSpan file) {
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n");
  constexpr std::size_t kChunkFrame = 12;  // length, type, checksum
  const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
  if (!bytes.starts_with(kSignature)) return std::nullopt;
  std::optional<Bytes> kept;
  std::size_t copiedTo = 0;
  for (std::size_t at = kSignature.size(); at + kChunkFrame <= file.size();) {
    const std::size_t length = *ReadBig(file, at, 4);
    if (length == 0 && bytes.substr(at + 4, 4) == "IDAT") {
      if (!kept) kept.emplace();
      kept->insert(kept->end(), file.begin() + static_cast<std::ptrdiff_t>(copiedTo),
                   file.begin() + static_cast<std::ptrdiff_t>(at));
      copiedTo = at + kChunkFrame;
    }
    if (length > file.size() - at - kChunkFrame) break;  // the decoder finds it cut short
    at += kChunkFrame + length;
  }
  if (kept) kept->insert(kept->end(), file.begin() + static_cast<std::ptrdiff_t>(copiedTo), file.end());
  return kept;
}
