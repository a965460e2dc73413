#pragma once
// The picture formats pakwright reads: which one a file is, as the decoder
// tells them apart, and how many pixels a file of each can hold at most.

#include <cstdint>

#include "patch/byte_view.h"

enum class PictureFormat { Png, Jpeg, Gif, Bmp, Tga };

// The format the decoder takes the file for. TGA has no signature: the
// decoder tries it last, on whatever else it is given.
PictureFormat FormatOf(ByteSpan file);
// "PNG", "JPEG", ...
const char* FormatName(PictureFormat format);

// The most pixels a whole file of that format and size can hold, packed as
// tightly as the format allows: a file that declares more is cut short or
// lies, and is refused before the decoder spends time and memory on
// pixels that are not there.
std::uint64_t MostPixelsIn(PictureFormat format, std::uint64_t fileSize);
