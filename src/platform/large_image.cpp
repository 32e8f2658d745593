#include "platform/large_image.h"

#ifdef __linux__
#include <algorithm>
#include <atomic>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#endif

namespace {

#ifdef __linux__
// Smaller pictures fill quickly, and small images (strips, patches) are made
// often: those stay with the allocator.
constexpr qsizetype kLargeBytes = qsizetype(8) << 20;
// The helper maps this much at a time, from the top down, as a decoder
// fills rows.
constexpr std::size_t kChunk = std::size_t(4) << 20;

// A picture's own memory, and the helper that maps its pages in ahead of
// the decoder.
struct Mapping {
    void* start = nullptr;
    std::size_t length = 0;
    std::thread helper;
    // Set when the picture is let go: the helper maps no more of it.
    std::atomic<bool> released{false};
};

void release(Mapping* mapping) {
    if (mapping->helper.joinable()) {
        mapping->helper.join();
    }
    ::munmap(mapping->start, mapping->length);
    delete mapping;
}

void unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    // A picture let go before the helper is through (a decode that failed
    // early, on a file that claims a huge size) must not have the rest of
    // its pages mapped in only to be given back.
    mapping->released.store(true, std::memory_order_relaxed);
    // Giving a 72 MB picture back to the kernel takes 10 to 15 ms, every
    // page unmapped and freed. The last copy usually goes on the window's
    // thread as the next picture is shown, which need not wait for it; with
    // no thread to spare, it is given back here.
    try {
        std::thread([mapping] { release(mapping); }).detach();
    } catch (const std::system_error&) {
        release(mapping);
    }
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
            const auto length = std::size_t(bytes);
            void* pixels = ::mmap(nullptr, length, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (pixels == MAP_FAILED) {
                return QImage();
            }
            auto* mapping = new Mapping{pixels, length, {}, {}};
            QImage image(static_cast<uchar*>(pixels), width, height, bytesPerLine, format, unmap,
                         mapping);
            if (image.isNull()) {
                unmap(mapping);
                return image;
            }
            // A fresh mapping's pages are mapped in on first touch, one
            // fault each: for a 72 MB picture about 18,000 faults, a third
            // of a JPEG decode. A helper thread maps them in ahead of the
            // decoder, which writes from the top, so that the two share the
            // work. Prefaulting leaves the bytes as they are; where it fails
            // (an older kernel), the first touch maps the pages as usual.
            try {
                mapping->helper = std::thread([mapping, start = static_cast<char*>(pixels),
                                               length] {
                    for (std::size_t at = 0;
                         at < length && !mapping->released.load(std::memory_order_relaxed);
                         at += kChunk) {
                        if (::madvise(start + at, std::min(kChunk, length - at),
                                      MADV_POPULATE_WRITE) != 0) {
                            return;
                        }
                    }
                });
            } catch (const std::system_error&) {
                // No thread: the pages come on first touch.
            }
            return image;
        }
    }
#endif
    return QImage(width, height, format);
}
