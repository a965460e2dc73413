#pragma once
// Any picture the patch maker gives, turned into the pixels of the
// background bitmap every patch program carries (picture_resource.h).

#include <string>

#include "patch/byte_view.h"
#include "patch/picture_resource.h"
#include "picture/picture_scaling.h"

// The bitmap's pixel rows (bottom-up, blue-green-red, each padded with zeros
// to 956 bytes) made from any picture DecodePicture takes, scaled as `fit`
// says; refuses what DecodePicture refuses.
Bytes PicturePixels(ByteSpan pictureFile, const std::string& name, PictureFit fit = PictureFit::Cover);
