#pragma once
// The background picture every patch program carries in its resource
// kPictureResourceName: a 40-byte BITMAPINFOHEADER followed by 318 x 224
// pixels of 24 bits, bottom-up rows of blue, green, red, each padded with
// zeros to 956 bytes. Every instance has a resource of exactly this shape;
// only the pixels differ, so pakwright can rewrite them in place.

#include <cstddef>

#include "patch/byte_view.h"
#include "patch/resource_names.h"

inline constexpr int kPictureWidth = 318;
inline constexpr int kPictureHeight = 224;
inline constexpr std::size_t kPictureRowSize = 956;  // 318 * 3, padded to 4
inline constexpr std::size_t kPicturePixelSize = kPictureRowSize * kPictureHeight;
inline constexpr std::size_t kInfoHeaderSize = 40;

// Where the pixels start inside the program's bitmap resource. Raises
// PeImageError (pe_resources.h), naming what the resource is, for a
// resource of another shape.
std::size_t ResourcePixelsAt(ByteSpan resource);
