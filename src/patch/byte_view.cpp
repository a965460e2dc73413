#include "patch/byte_view.h"

#include <cstdio>

std::optional<std::uint32_t> ReadLittle(ByteSpan bytes, std::size_t at, std::size_t width) {
  if (at > bytes.size() || bytes.size() - at < width) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

std::optional<std::uint32_t> ReadBig(ByteSpan bytes, std::size_t at, std::size_t width) {
  if (at > bytes.size() || bytes.size() - at < width) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = value << 8 | bytes[at + i];
  return value;
}

void PutLittle(Bytes& bytes, std::size_t at, std::size_t width, std::uint32_t value) {
  for (std::size_t i = 0; i < width; ++i, value >>= 8) bytes[at + i] = static_cast<std::uint8_t>(value);
}

std::string OffsetText(std::size_t offset) {
  char text[64];
  std::snprintf(text, sizeof text, "offset %zu (0x%zX)", offset, offset);
  return text;
}
