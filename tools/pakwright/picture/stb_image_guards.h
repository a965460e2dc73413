#pragma once
// Faults of stb_image 2.27, the version Debian ships, that a hostile file
// reaches; each is fixed or harmless in later versions, and kept from the
// decoder here.

#include <optional>
#include <string>

#include "patch/byte_view.h"

// The decoder writes past the end of its table when a JPEG's Huffman table
// lists more than 256 codes. This walks the file's markers as the decoder
// does and says what is wrong with the first such table ("its Huffman table
// at ..."). Files that do not start as a JPEG have none.
std::optional<std::string> OversizedHuffmanTable(ByteSpan file);

// The decoder copies zero bytes to a null pointer when a PNG's first data
// chunk is empty: no harm done, but undefined behaviour, on which the
// sanitizers stop. Such chunks hold nothing; this is the file without them,
// or nothing when it has none (or is no PNG).
std::optional<Bytes> WithoutEmptyPngData(ByteSpan file);
