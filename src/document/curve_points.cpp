/*
 * Writes extracted samples into a point series as table rows, and words the result for the user
 * from the counts kept on the way.
 */
#include "document/curve_points.h"

#include "document/point_series.h"

#include "platform/number_text.h"

AppendedPoints appendCurvePoints(std::span<const CurveSample> samples, PointSeries& series) {
    AppendedPoints out;
    for (const CurveSample& sample : samples) {
        // Once the series is full the loop runs on only to count: with room for 2 of 5 samples,
        // added is 2 and noRoom 3.
        if (series.full()) {
            ++out.noRoom;
            continue;
        }
        if (sample.exact) {
            // The entry is built here so that it carries the sample's unrounded data values beside
            // the 6-digit texts; the other branch hands over only the texts.
            PointEntry entry{series.markerPixel(sample.pixel), formatGeneral(sample.dataX, 6),
                             formatGeneral(sample.dataY, 6), sample.pixel, sample.dataX,
                             sample.dataY};
            series.appendEntry(entry);
        } else {
            series.append(sample.pixel, formatGeneral(sample.dataX, 6),
                          formatGeneral(sample.dataY, 6));
        }
        ++out.added;
    }
    return out;
}

QString extractionReport(const CurveExtraction& extraction, const AppendedPoints& appended) {
    // Points the table had no room for are no skipped X values: they were
    // found, and are counted apart.
    QString report = QStringLiteral("%1 points extracted, %2 skipped")
                         .arg(appended.added)
                         .arg(extraction.skipped);
    if (appended.noRoom > 0) {
        report += QStringLiteral(", %1 did not fit").arg(appended.noRoom);
    }
    return report;
}
