#pragma once
// Bounds-checked little- and big-endian reads from a file held in memory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// Nothing when the bytes [at, at + width) are not all inside.
std::optional<std::uint32_t> ReadLittle(ByteSpan bytes, std::size_t at, std::size_t width);
std::optional<std::uint32_t> ReadBig(ByteSpan bytes, std::size_t at, std::size_t width);

void PutLittle(Bytes& bytes, std::size_t at, std::size_t width, std::uint32_t value);

// "offset 1234 (0x4D2)", for messages that point into a file.
std::string OffsetText(std::size_t offset);
