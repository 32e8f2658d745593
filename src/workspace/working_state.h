#pragma once

#include <QString>

#include <array>
#include <vector>
#include <cstdint>

#include "platform/point_limits.h"
#include "platform/types.h"

// The shared working state, in declaration order. The work document holds
// one of these; the controllers and the subsystems read and write its
// members directly.
struct WorkingState {
    static constexpr int kMaxPoints = PointLimits::kMaxPoints;
    static inline const QString kUntitled = QStringLiteral("Untitled");

    // Full path of the picture on display; "Untitled" while none is open.
    QString imageFileName = kUntitled;
    // Number of captured points; rows 1..pointCount of the data table.
    std::int32_t pointCount = 0;
    // Number of calibration points clicked on the picture, 0..3.
    std::int32_t calclickNo = 0;
    // Picture pixel of point n, n = 1..pointCount; pair 0 is never used.
    // Never shorter than 101 pairs; pairs beyond pointCount are stale.
    std::vector<TPoint> pointPixels = std::vector<TPoint>(PointLimits::kStripSlots + 1);
    // X position in the point-marker strip of the next saved patch
    // (25 x pointCount between operations).
    std::int32_t markerStripOffset = 0;
    // Half size, in picture pixels, of the square the magnifier shows.
    double zoomHalfWidth = 0.0;
    double zoomHalfHeight = 0.0;
    // Magnifier factor: 2, 4, 8 or 16.
    double magnification = 0.0;
    // Intermediate values of the last pixel-to-data inverse.
    double mapNumerator = 0.0;
    double mapDeterminant = 0.0;
    // Data values under the pointer at the last move while calibrated.
    double cursorDataY = 0.0;
    double cursorDataX = 0.0;
    // False after a calibrated move whose data values overflowed (a pointer
    // far out on a steep log axis): the two values above are then stale and
    // must not be captured.
    bool cursorDataInRange = true;
    // Copies of the calibration coefficients a..f, fetched at every move.
    std::array<double, 6> mapCoefficients{};
    // Destination and source of the last magnifier copy.
    TRect zoomDestRect{};
    TRect zoomSourceRect{};
    // Picture patch and strip slot of the last point-marker save or restore.
    TRect pointPatchRect{};
    TRect pointSlotRect{};
    // The same for the last calibration-marker save or restore.
    TRect calPatchRect{};
    TRect calSlotRect{};
    TColor crossHairColor = clBlack;
    TColor pointMarkerColor = clBlack;
    TColor calMarkerColor = clBlack;

    // The main window's creation step: the start values that are not zero.
    void FormCreate() {
        imageFileName = kUntitled;
        magnification = 2.0;
        markerStripOffset = 0;
        pointCount = 0;
        calMarkerColor = clRed;
    }

    bool imageOpen() const { return imageFileName != kUntitled; }
};
