#include "platform/large_image.h"

QImage newPictureImage(int width, int height, QImage::Format format) {
    return QImage(width, height, format);
}
