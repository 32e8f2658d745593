// Feeds arbitrary bytes to the curves file reader of extended project sets.
// Every input must either read or be refused with a GrafeltoError; whatever
// reads must write a file that reads back to the same curves.
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

#include "platform/errors.h"
#include "project/curve_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CurveFile file;
    try {
        file = CurveFile::parse(bytes, QStringLiteral("fuzz_curves.txt"), 100000);
    } catch (const GrafeltoError&) {
        return 0;
    }
    try {
        if (CurveFile::parse(file.encode(), QStringLiteral("again"), 100000) != file) {
            std::abort();
        }
    } catch (const GrafeltoError&) {
        std::abort();
    }
    return 0;
}
