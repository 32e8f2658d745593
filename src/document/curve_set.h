#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "document/curve_info.h"
#include "platform/types.h"
#include "workspace/marker_layer.h"
#include "workspace/packed_points.h"
#include "workspace/point_entry.h"

class WorkDocument;


// The curves of the work. One is current: its points are the point series
// (the data table shows them, captures and edits act on them); the others'
// points wait here, their markers staying on the picture in their colours.
// There is always at least one curve. The first curve's colour is the point
// marker colour of the working state.
class CurveSet final {
public:
    explicit CurveSet(WorkDocument& document);
    CurveSet(const CurveSet&) = delete;
    CurveSet& operator=(const CurveSet&) = delete;

    int count() const { return int(infos_.size()); }
    int current() const { return current_; }
    const CurveInfo& info(int curve) const { return infos_[std::size_t(curve)]; }
    // The colour a curve's markers are drawn in: the first curve's is the
    // working state's point marker colour.
    TColor colorOf(int curve) const;
    // The points of a curve, the series' for the current one. Those of the
    // other curves are unpacked for the call.
    std::vector<PointEntry> points(int curve) const;
    std::size_t pointCount(int curve) const;
    // The points of a curve other than the current one, as they wait (the
    // current curve's are empty here: they are the series').
    const PackedPoints& parked(int curve) const { return parked_[std::size_t(curve)]; }
    // Points of every curve together.
    std::size_t totalPoints() const;

    // Makes `curve` current: the table shows its points. The markers stay.
    void select(int curve);
    // A new curve after the others, with no points; not made current.
    // Returns its index.
    int add(const CurveInfo& info);
    // A curve put back at `curve` with its points (its deletion undone).
    void insert(int curve, const CurveInfo& info, std::vector<PointEntry> points);
    // Takes a curve, its points and its markers away (never the last one);
    // the one after it becomes current, or the one before when it was last.
    void remove(int curve);
    void rename(int curve, const QString& name);
    void recolor(int curve, TColor color);
    // One curve, "Curve 1", holding the series' points.
    void reset();
    // The curves a project held, `current` current, the series loaded with
    // its points; the markers are left to the caller.
    void load(std::vector<CurveInfo> infos, std::vector<std::vector<PointEntry>> points,
              int current);

    // The curves other than the current one, for the marker edits.
    std::vector<OtherCurve> others() const;

    // "Curve n", and the colour a new n-th curve gets: after the first
    // (black), colours that people with the common kinds of colour
    // blindness tell apart.
    static QString defaultName(int number);
    static TColor defaultColor(int number);
    // The palette's names, for the New Curve dialog: a colour by its name.
    static std::optional<TColor> colorNamed(const QString& name);
    static QString nameOfColor(TColor color);

    // Whether the work fits a project of the classic six files: one curve
    // with its default name and at most the strip's 100 points.
    bool classic() const;

private:
    WorkDocument& document_;
    std::vector<CurveInfo> infos_;
    std::vector<PackedPoints> parked_;  // empty for the current curve
    int current_ = 0;
};
