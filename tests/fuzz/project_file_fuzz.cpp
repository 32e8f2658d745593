// Feeds arbitrary bytes to the project file parser. Every input must either
// parse or give a problem text; whatever parses must write a text that parses
// back to the same project.
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

#include "project/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ProjectFileParse parsed = parseProjectFile(bytes);
    if (!parsed.file) {
        if (parsed.problem.isEmpty()) {
            std::abort();
        }
        return 0;
    }
    const ProjectFile& f = *parsed.file;
    const ProjectFileParse again = parseProjectFile(f.text());
    if (!again.file) {
        std::abort();
    }
    const ProjectFile& g = *again.file;
    if (g.names.image != f.names.image || g.names.data != f.names.data ||
        g.names.calibration != f.names.calibration || g.names.pointStrip != f.names.pointStrip ||
        g.names.calibrationStrip != f.names.calibrationStrip || g.pointCount != f.pointCount ||
        g.markerStripOffset != f.markerStripOffset || g.calclickNo != f.calclickNo ||
        g.points != f.points || g.extended != f.extended) {
        std::abort();
    }
    return 0;
}
