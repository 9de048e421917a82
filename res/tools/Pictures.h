#pragma once
// The program's pictures, each made from nothing but code so that they can
// be made again exactly.

#include <opencv2/core.hpp>

namespace pictures {

// Bitmap 131: the recording indicator, 32x32 indices into the standard
// 16-colour palette, silver background.
cv::Mat MakeIndicator();

// The application icon, `size` pixels square: icon 128 is the 48x48 one;
// the desktop's icon theme gets it at 48, 128 and 256.
cv::Mat MakeIcon(int size);

// The pictures of the main window, each also made at a pixel ratio of 2
// (twice the pixels each way) for screens scaled by 2.
// Bitmap 133: the square emblem at the bottom left, 96x96.
cv::Mat MakeEmblem(int pixelRatio = 1);

// Bitmap 134: the banner beside the buttons, 219x60.
cv::Mat MakeTitleBanner(int pixelRatio = 1);

// Bitmap 136: the film-strip banner along the bottom, 649x96.
cv::Mat MakeFilmBanner(int pixelRatio = 1);

}  // namespace pictures
