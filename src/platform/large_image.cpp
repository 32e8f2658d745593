#include "platform/large_image.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

#ifdef __linux__
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Smaller pictures gain little, and small images (strips, patches) are made
// often: those stay with malloc.
constexpr qsizetype kLargeBytes = qsizetype(8) << 20;

struct Mapping {
    void* start;
    std::size_t length;
};

void unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    ::munmap(mapping->start, mapping->length);
    delete mapping;
}
#endif

}  // namespace

QImage newPictureImage(int width, int height, QImage::Format format) {
#ifdef __linux__
    if (width > 0 && height > 0 && format != QImage::Format_Invalid) {
        // Rows padded to 32 bits, as QImage pads its own.
        const qsizetype depth = QImage::toPixelFormat(format).bitsPerPixel();
        const qsizetype bytesPerLine = (qsizetype(width) * depth + 31) / 32 * 4;
        const qsizetype bytes = bytesPerLine * height;
        if (bytes >= kLargeBytes) {
            const std::size_t length = (std::size_t(bytes) + kHugePage - 1) / kHugePage * kHugePage;
            // Mapped with room to spare, then trimmed to a 2 MiB boundary at
            // both ends, so that every huge page lies wholly inside.
            void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (raw == MAP_FAILED) {
                return QImage();
            }
            const auto base = reinterpret_cast<std::uintptr_t>(raw);
            const std::uintptr_t start = (base + kHugePage - 1) / kHugePage * kHugePage;
            if (start > base) {
                ::munmap(raw, start - base);
            }
            const std::uintptr_t end = base + length + kHugePage;
            if (end > start + length) {
                ::munmap(reinterpret_cast<void*>(start + length), end - start - length);
            }
            void* pixels = reinterpret_cast<void*>(start);
            // Advice only: without huge pages the memory works the same.
            ::madvise(pixels, length, MADV_HUGEPAGE);
            auto* mapping = new Mapping{pixels, length};
            QImage image(static_cast<uchar*>(pixels), width, height, bytesPerLine, format, unmap,
                         mapping);
            if (image.isNull()) {
                unmap(mapping);
            }
            return image;
        }
    }
#endif
    return QImage(width, height, format);
}
