#pragma once

#include <QImage>

// A new image for a whole picture: an ordinary QImage, whose pixels are left
// uninitialised; for a large one the allocator maps memory of its own from
// the kernel, which goes back with the last copy of the image. Returns a null
// image when there is not enough memory.
//
// It is not marked for transparent huge pages: in a fresh process the
// kernel must find (and often compact memory for) free 2 MiB pages and clear
// them, which made the first fill of a 72 MB picture take 85 ms to almost a
// second, against a steady 50 to 60 ms on ordinary pages. Huge pages pay off
// only when they are already free, which a program that opens a picture
// once cannot count on.
QImage newPictureImage(int width, int height, QImage::Format format);
