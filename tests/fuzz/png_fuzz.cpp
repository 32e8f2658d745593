// Feeds arbitrary bytes to the PNG decoder; a picture that decodes is
// encoded again, and must decode at the same size.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    Bitmap picture;
    try {
        picture = Bitmap::decodePng(bytes, QStringLiteral("fuzz.png"));
    } catch (const GrafeltoError&) {
        return 0;
    }
    if (picture.Empty()) {
        __builtin_trap();
    }
    if (std::int64_t(picture.Width()) * picture.Height() <= 1'000'000) {
        const Bitmap again = Bitmap::decodePng(picture.encodePng(), QStringLiteral("again.png"));
        if (again.Width() != picture.Width() || again.Height() != picture.Height()) {
            __builtin_trap();
        }
    }
    return 0;
}
