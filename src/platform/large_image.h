#pragma once

#include <QImage>

// A new image for a whole picture. Below a few megabytes it is an ordinary
// QImage. A larger one gets memory of its own from the kernel, aligned to
// 2 MiB and marked for transparent huge pages, so that filling it costs a
// page fault per 2 MiB instead of per 4 KiB (a 6000 x 4000 decode spends a
// third of its time in those faults otherwise). The pixels are left
// uninitialised as QImage leaves them, and the memory goes back to the
// kernel with the last copy of the image. Returns a null image when there is
// not enough memory.
QImage newPictureImage(int width, int height, QImage::Format format);
