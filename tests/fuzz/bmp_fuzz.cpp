// Feeds arbitrary bytes to the BMP decoder. A picture that decodes must save
// and read back as the same picture, and a marker drawn on it and erased
// through a 24-bit strip must leave its colours as they were.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/errors.h"

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

void markAndErase(Bitmap& picture, int x, int y) {
    Bitmap strip;
    strip.SetSize(25, 25);
    const TRect patch{x - 10, y - 10, x + 15, y + 15};
    const TRect slot{0, 0, 25, 25};
    strip.canvas().CopyRect(slot, picture, patch);
    const QImage before = picture.copyRegion(patch);
    Canvas& canvas = picture.canvas();
    canvas.setClipRect(patch);
    canvas.PenColor = clRed;
    canvas.PenWidth = 3;
    canvas.MoveTo(x - 5, y);
    canvas.LineTo(x + 5, y);
    canvas.MoveTo(x, y - 5);
    canvas.LineTo(x, y + 5);
    canvas.setClipRect(std::nullopt);
    canvas.CopyRect(patch, strip, slot);
    check(picture.copyRegion(patch) == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    Bitmap picture;
    try {
        picture = Bitmap::decodeBmp(bytes, QStringLiteral("fuzz.bmp"));
    } catch (const GrafeltoError&) {
        return 0;
    }
    check(!picture.Empty());
    // Saving and re-reading is exact; pictures larger than a few million
    // pixels are left out to keep each run short.
    if (std::int64_t(picture.Width()) * picture.Height() <= 4'000'000) {
        const Bitmap again = Bitmap::decodeBmp(picture.encodeBmp(), QStringLiteral("again.bmp"));
        check(again.image() == picture.image());
        check(again.layout() == picture.layout());
        markAndErase(picture, 0, 0);
        markAndErase(picture, picture.Width() / 2, picture.Height() / 2);
    }
    return 0;
}
