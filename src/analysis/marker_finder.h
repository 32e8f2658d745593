#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

#include <vector>

#include "analysis/curve_extractor.h"
#include "platform/user_dialogs.h"

// What a search for scatter markers found: the centre of each marker, as a
// fractional pixel position (pixel centres on whole coordinates), in the
// order they were met; how many of them came from groups of markers that
// overlap, separated by their number and spread; and, when nothing could be
// searched for, why.
struct MarkerSearch {
    std::vector<QPointF> centres;
    int overlapping = 0;
    QString refused;  // empty when the search ran
};

// Finds every marker like the one picked (a circle, square, triangle,
// diamond or cross, filled or open, of the pick's colour) within `within`.
//
// The picked marker is the patch of pixels of the pick's colour (see
// CurveColour) connected to the picked pixel. Every other such patch of
// about its size (0.6 to 1.6 times its pixels, its box at most 1.4 times as
// wide and high) whose coverage, laid over the picked one's at their
// centres, has the same shape is a marker; a patch a whole number of times
// as large is that many markers that overlap, parted by where its pixels
// lie. A marker's centre is the centre of its coverage: partly
// coloured pixels at its antialiased edge count in part. Patches much
// smaller (text, noise) or larger (curves, lines) are left out, and so is a
// legend's marker: one with a line of text starting just right of it.
//
// `progress`, when given, hears how many rows are done and may stop the
// search, which then returns what it found so far.
MarkerSearch findMarkers(const QImage& picture, const CurvePick& pick, const QRect& within,
                         WorkProgress* progress = nullptr);
