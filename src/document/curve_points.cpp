#include "document/curve_points.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/number_text.h"
#include "workspace/working_state.h"
#include "platform/string_grid.h"
#include "workspace/markers.h"

namespace {

// The nearest whole pixel, kept within 32 bits for a position far off the
// picture (a marker there is clipped away entirely).
int nearestPixel(double v) {
    constexpr double kLimit = double(std::numeric_limits<int>::max()) / 2.0;
    if (!std::isfinite(v)) {
        return 0;
    }
    return int(std::floor(std::clamp(v, -kLimit, kLimit) + 0.5));
}

}  // namespace

AppendedPoints appendCurvePoints(std::span<const CurveSample> samples, WorkingState& state,
                                 StringGrid& table, MarkerPainter& markers) {
    AppendedPoints out;
    const int capacity = std::min(table.RowCount() - 1, WorkingState::kMaxPoints);
    for (const CurveSample& sample : samples) {
        if (state.pointCount >= capacity) {
            ++out.noRoom;
            continue;
        }
        const int n = ++state.pointCount;
        table.SetCells(1, n, formatGeneral(sample.dataX, 6));
        table.SetCells(2, n, formatGeneral(sample.dataY, 6));
        const TPoint p{nearestPixel(sample.pixel.x()), nearestPixel(sample.pixel.y())};
        state.pointPixels[std::size_t(n)] = p;
        markers.drawPointMarker(p.X, p.Y, n, state.markerStripOffset);
        state.markerStripOffset += markers::kPatchSize;
        ++out.added;
    }
    return out;
}

QString extractionReport(const CurveExtraction& extraction, const AppendedPoints& appended) {
    return QStringLiteral("%1 points extracted, %2 skipped")
        .arg(appended.added)
        .arg(extraction.skipped + appended.noRoom);
}
