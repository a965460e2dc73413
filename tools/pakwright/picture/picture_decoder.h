#pragma once
// Any PNG, JPEG, BMP, GIF or TGA picture, decoded from memory. Transparent
// pixels are laid over black, as a viewer shows them on a black page.

#include <cstddef>
#include <cstdint>
#include <string>

#include "patch/byte_view.h"
#include "picture/rgb_picture.h"

// The most pixels a picture may have, 64 megapixels (8192 x 8192): more
// than nearly any camera's photo. Decoding one that large takes some 460 MB
// for a JPEG, 1 GB for a 16-bit PNG with alpha.
inline constexpr std::uint64_t kMaxPicturePixels = 8192ull * 8192;
// The longest side: scaling needs memory for every column or row of a side.
inline constexpr std::int64_t kMaxPictureSide = 65536;
// What the decoder may hold at once. With the files and what pakwright
// needs besides, a picture then costs at most 256 MB; the pixels that fit
// depend on the kind of picture (a JPEG of up to about 40 megapixels, a
// 16-bit PNG with alpha of up to about 14).
inline constexpr std::size_t kMostDecodingMemory = std::size_t{224} << 20;

// Refuses a file that is not such a picture, is cut short (or too small
// for the pixels it declares), damaged, without pixels or larger than the
// bounds above, with a sentence naming the file and the reason. Reads
// nothing but the bytes given.
RgbPicture DecodePicture(ByteSpan file, const std::string& name);
