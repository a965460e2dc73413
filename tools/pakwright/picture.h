#pragma once
// The background picture each patch program shows: a 318 x 224 bitmap of
// 24 bits per pixel, kept as the resource kPictureResourceName (a 40-byte
// BITMAPINFOHEADER and bottom-up rows of 956 bytes).

#include <string>

#include "byte_view.h"
#include "patch/resource_names.h"
#include "picture_scaling.h"

inline constexpr int kPictureWidth = 318;
inline constexpr int kPictureHeight = 224;
inline constexpr std::size_t kPictureRowSize = 956;  // 318 * 3, padded to 4
inline constexpr std::size_t kPicturePixelSize = kPictureRowSize * kPictureHeight;
inline constexpr std::size_t kInfoHeaderSize = 40;

// The bitmap's pixel rows (bottom-up, blue-green-red, each padded with zeros
// to 956 bytes) made from any picture DecodePicture takes, scaled as `fit`
// says; refuses what DecodePicture refuses.
Bytes PicturePixels(ByteSpan pictureFile, const std::string& name, PictureFit fit = PictureFit::Cover);

// Where the pixels start inside the program's bitmap resource; refuses a
// resource of another shape.
std::size_t ResourcePixelsAt(ByteSpan resource);
