/*
 * Keeps the list of curves, with the points of the current one living in the document's point
 * series and those of the others packed in parked_. Switching curves swaps points between the two
 * places, so reading a curve has to ask which place holds it. infos_ and parked_ run side by side
 * and must grow and shrink together, with current_ indexing both. Changes to the list end by
 * telling the document that its curves changed.
 */
#include "document/curve_set.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <utility>

#include "document/work_document.h"
#include "platform/point_limits.h"

namespace {

struct NamedColor {
    const char* name;
    TColor color;
};

// Black for the first curve, then the Okabe and Ito palette, whose colours
// stay apart for the common kinds of colour blindness.
const std::array<NamedColor, 8> kPalette{{
    {"Black", makeColor(0, 0, 0)},
    {"Orange", makeColor(230, 159, 0)},
    {"Sky Blue", makeColor(86, 180, 233)},
    {"Bluish Green", makeColor(0, 158, 115)},
    {"Blue", makeColor(0, 114, 178)},
    {"Vermillion", makeColor(213, 94, 0)},
    {"Reddish Purple", makeColor(204, 121, 167)},
    {"Yellow", makeColor(240, 228, 66)},
}};

}  // namespace

CurveSet::CurveSet(WorkDocument& document) : document_(document) {
    infos_.push_back(CurveInfo{defaultName(1), clBlack});
    parked_.emplace_back();
}

// The index is not checked here; it must lie from 0 to count() - 1. The result is a copy, so
// changing it does not change the curve.
std::vector<PointEntry> CurveSet::points(int curve) const {
    return curve == current_ ? document_.series.points() : parked_[std::size_t(curve)].unpack();
}

std::size_t CurveSet::pointCount(int curve) const {
    return curve == current_ ? std::size_t(document_.series.count())
                             : parked_[std::size_t(curve)].size();
}

TColor CurveSet::colorOf(int curve) const {
    return curve == 0 ? document_.state.pointMarkerColor : infos_[std::size_t(curve)].color;
}

std::size_t CurveSet::totalPoints() const {
    std::size_t total = 0;
    for (int c = 0; c < count(); ++c) {
        total += pointCount(c);
    }
    return total;
}

void CurveSet::select(int curve) {
    if (curve == current_ || curve < 0 || curve >= count()) {
        return;
    }
    // The series is packed away before the load replaces its contents. The new curve's parked copy
    // is emptied afterwards, so its points are held in one place only.
    parked_[std::size_t(current_)] = PackedPoints(document_.series.points());
    current_ = curve;
    document_.series.load(parked_[std::size_t(curve)].unpack());
    parked_[std::size_t(curve)] = PackedPoints();
    document_.curvesChanged();
}

int CurveSet::add(const CurveInfo& info) {
    infos_.push_back(info);
    parked_.emplace_back();
    document_.curvesChanged();
    return count() - 1;
}

void CurveSet::insert(int curve, const CurveInfo& info, std::vector<PointEntry> points) {
    // An index equal to count() is allowed and appends.
    curve = std::clamp(curve, 0, count());
    // The curves from `curve` on move up one place, their markers with them.
    std::vector<LayerMarker> markers;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TPoint p = points[i].pixel;
        // Marker numbers start at 1, while the patch offset starts at 0: the third point gets
        // number 3 and an offset of two patch sizes.
        markers.push_back(LayerMarker{MarkerKind::Point, int(i) + 1, p.X, p.Y,
                                      markers::kPatchSize * int(i), info.color, curve});
    }
    // The markers of the later curves get their new index before the new ones are added, or two
    // curves would share one index in the layer.
    document_.markerLayer.shiftCurves(curve, 1);
    infos_.insert(infos_.begin() + curve, info);
    parked_.insert(parked_.begin() + curve, PackedPoints(points));
    // The current curve stays the same one, only its index moves: inserting at 1 while 2 is
    // current makes it 3.
    if (current_ >= curve) {
        ++current_;
    }
    if (document_.pointMarkersShown()) {
        document_.markerLayer.addMarkers(markers);
    }
    if (curve == 0) {
        document_.state.pointMarkerColor = info.color;
    }
    document_.curvesChanged();
}

void CurveSet::remove(int curve) {
    if (count() <= 1 || curve < 0 || curve >= count()) {
        return;
    }
    if (curve == current_) {
        // A neighbour is selected first, so that the series already holds a surviving curve when
        // this one is erased. With curves 0, 1 and 2 and 1 current, 2 is selected, and after the
        // erasure it becomes 1.
        select(curve + 1 < count() ? curve + 1 : curve - 1);
    }
    document_.markerLayer.dropCurve(curve);
    if (curve == 0) {
        infos_.front().color = document_.state.pointMarkerColor;
    }
    infos_.erase(infos_.begin() + curve);
    parked_.erase(parked_.begin() + curve);
    if (current_ > curve) {
        --current_;
    }
    document_.state.pointMarkerColor = infos_.front().color;
    document_.curvesChanged();
}

void CurveSet::rename(int curve, const QString& name) {
    infos_[std::size_t(curve)].name = name;
    document_.curvesChanged();
}

void CurveSet::recolor(int curve, TColor color) {
    infos_[std::size_t(curve)].color = color;
    if (curve == 0) {
        document_.state.pointMarkerColor = color;
    }
    document_.curvesChanged();
}

void CurveSet::reset() {
    // The series itself is not touched, so whatever points it holds become those of the single
    // curve, in the marker colour already in use.
    infos_.assign(1, CurveInfo{defaultName(1), document_.state.pointMarkerColor});
    parked_.assign(1, {});
    current_ = 0;
    document_.curvesChanged();
}

void CurveSet::load(std::vector<CurveInfo> infos, std::vector<std::vector<PointEntry>> points,
                    int current) {
    infos_ = std::move(infos);
    // Curves without a point list get an empty one and surplus lists are dropped. At least one
    // info is needed, since the clamp and front() below rely on it.
    points.resize(infos_.size());
    current_ = std::clamp(current, 0, count() - 1);
    parked_.assign(infos_.size(), PackedPoints());
    for (int c = 0; c < count(); ++c) {
        if (c != current_) {
            parked_[std::size_t(c)] = PackedPoints(points[std::size_t(c)]);
            points[std::size_t(c)] = {};
        }
    }
    document_.state.pointMarkerColor = infos_.front().color;
    document_.series.load(std::move(points[std::size_t(current_)]));
    document_.curvesChanged();
}

// The result points into parked_, so it must be used before curves are added, removed, selected or
// loaded.
std::vector<OtherCurve> CurveSet::others() const {
    std::vector<OtherCurve> out;
    for (int c = 0; c < count(); ++c) {
        if (c != current_) {
            out.push_back(OtherCurve{c, colorOf(c), &parked_[std::size_t(c)]});
        }
    }
    return out;
}

QString CurveSet::defaultName(int number) {
    return QStringLiteral("Curve %1").arg(number);
}

TColor CurveSet::defaultColor(int number) {
    if (number <= 1) {
        return kPalette[0].color;
    }
    // Black is left out of the cycle: number 2 gives entry 1, number 8 entry 7, and number 9 wraps
    // to entry 1 again.
    return kPalette[std::size_t(1 + (number - 2) % int(kPalette.size() - 1))].color;
}

std::optional<TColor> CurveSet::colorNamed(const QString& name) {
    // Outer blanks go and inner runs shrink to one, so " sky  blue " finds "Sky Blue".
    const QString wanted = name.simplified();
    for (const NamedColor& c : kPalette) {
        if (wanted.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            return c.color;
        }
    }
    const QColor parsed = QColor::fromString(wanted);
    // The leading # is required because Qt also parses names such as "red", which are not in the
    // palette.
    if (wanted.startsWith(u'#') && parsed.isValid()) {
        return makeColor(parsed.red(), parsed.green(), parsed.blue());
    }
    return std::nullopt;
}

QString CurveSet::nameOfColor(TColor color) {
    for (const NamedColor& c : kPalette) {
        if (c.color == color) {
            return QLatin1String(c.name);
        }
    }
    // The #RRGGBB text is one that colorNamed reads back to the same colour.
    return QColor(colorRed(color), colorGreen(color), colorBlue(color)).name().toUpper();
}

bool CurveSet::classic() const {
    return count() == 1 && infos_.front().name == defaultName(1) &&
           document_.series.count() <= PointLimits::kStripSlots;
}
