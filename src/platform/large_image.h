#pragma once

#include <QImage>

// A new image for a whole picture. Below a few megabytes it is an ordinary
// QImage. A larger one gets memory of its own from the kernel, whose pages a
// helper thread maps in ahead of the decoder that fills it, so that the
// page faults of a fresh picture cost the decode little. The pixels are left
// uninitialised as QImage leaves them, and the memory goes back to the
// kernel with the last copy of the image. Returns a null image when there is
// not enough memory.
//
// It is not marked for transparent huge pages: in a fresh process the
// kernel must find (and often compact memory for) free 2 MiB pages and clear
// them, which made the decode of a 6000 x 4000 JPEG take 440 ms to a second,
// against about 180 ms on ordinary pages. Huge pages pay off only when they
// are already free, which a program that opens a picture once cannot count
// on.
QImage newPictureImage(int width, int height, QImage::Format format);
