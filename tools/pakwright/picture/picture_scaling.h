#pragma once
// Brings a picture of any size to the size of the program's bitmap, keeping
// its proportions.

#include "picture/rgb_picture.h"

enum class PictureFit {
  Cover,      // fills the whole bitmap; what sticks out is cut off, the centre kept
  Letterbox,  // shows the whole picture, centred, with black bars beside it
};

// The picture scaled to width x height as `fit` says, resampled in linear
// light (stb_image_resize: Catmull-Rom along an axis that grows or keeps its
// size, Mitchell along one that shrinks). A picture that needs cropping or
// bars but no scaling, the right size above all, is copied pixel for pixel.
RgbPicture ScalePicture(const RgbPicture& picture, PictureFit fit, int width, int height);
