#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/bitmap_test_helpers.h"
#include "platform/point_limits.h"
#include "workspace/marked_picture.h"
#include "workspace/marker_layer.h"
#include "workspace/markers.h"
#include "workspace/working_state.h"

namespace {

QByteArray bytesOf(const Bitmap& b) {
    const QImage& image = b.image();
    return QByteArray(reinterpret_cast<const char*>(image.constBits()),
                      qsizetype(image.sizeInBytes()));
}

// A picture whose neighbouring pixels all differ, 24-bit or with a colour
// table that repeats colours (where a patch put back through its colours
// would show).
Bitmap picture(bool indexed) {
    if (indexed) {
        return Bitmap::fromImage(bitmap_test::repeatingPaletteImage(600, 400));
    }
    QImage image(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, (x + y) & 0xFF));
        }
    }
    return Bitmap::fromImage(image);
}

// The painter that draws the markers into the picture itself, saving the
// pixels under each in the strips: what the layer must look like and what
// the files it writes must hold.
struct Painted {
    explicit Painted(const Bitmap& base) : picture(base) {}
    Bitmap picture;
    Bitmap pointStrip;
    Bitmap calStrip;
    MarkerRecord record;
    WorkingState state;
    bool pointsShown = true;
    bool calShown = true;
    MarkerPainter markers() {
        return MarkerPainter(picture, pointStrip, calStrip, record, state, pointsShown, calShown);
    }
};

struct Layered {
    // Wired as the work document wires them: a marker's own area mended at
    // once, a marker drawn over the others added to the composed tiles.
    explicit Layered(const Bitmap& base) : picture(base) {
        layer.onChanged = [this](const QRect& r) {
            if (r.width() * r.height() <= 64 * 64) {
                shown.refresh(r);
            } else {
                shown.invalidate(r);
            }
        };
        layer.onAdded = [this](const LayerMarker& m) { shown.addOnTop(m); };
    }
    Bitmap picture;
    Bitmap pointStrip;
    Bitmap calStrip;
    MarkerLayer layer;
    MarkedPicture shown{picture, layer};
    WorkingState state;
    bool pointsShown = true;
    bool calShown = true;
    MarkerLayerEditor markers() {
        return MarkerLayerEditor(layer, picture, pointStrip, calStrip, state, pointsShown,
                                 calShown);
    }
};

// One step of a piece of work, done the same way to both.
struct Step {
    const char* name;
    std::function<void(WorkingState&, bool& pointsShown, bool& calShown)> setUp;
    std::function<void(Painted&)> painted;
    std::function<void(Layered&)> layered;
};

template <class F> Step step(const char* name, F&& call) {
    return Step{name, nullptr, [call](Painted& p) { call(p.markers()); },
                [call](Layered& l) { call(l.markers()); }};
}

void setPoints(WorkingState& state, const std::vector<TPoint>& pixels) {
    state.pointCount = int(pixels.size());
    if (state.pointPixels.size() <= pixels.size()) {
        state.pointPixels.resize(pixels.size() + 1);
    }
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        state.pointPixels[i + 1] = pixels[i];
    }
    state.markerStripOffset = 25 * state.pointCount;
}

// Areas over all of `base` and past its edges, in a grid.
std::vector<QRect> looksOver(const Bitmap& base) {
    std::vector<QRect> looks;
    for (int y = -20; y < base.Height(); y += 53) {
        for (int x = -20; x < base.Width(); x += 61) {
            looks.emplace_back(x, y, 45, 38);
        }
    }
    return looks;
}

// How many of `looks` find other markers over them, or in another order,
// through the layer's squares than a look at every marker finds.
int wrongLooks(const MarkerLayer& layer, const std::vector<QRect>& looks) {
    int wrong = 0;
    for (const QRect& area : looks) {
        std::vector<const LayerMarker*> found;
        std::vector<const LayerMarker*> everyOne;
        layer.forEachMeeting(area, [&](const LayerMarker& m) { found.push_back(&m); });
        for (const LayerMarker& m : layer.drawn()) {
            if (MarkerLayer::meets(m, area)) {
                everyOne.push_back(&m);
            }
        }
        wrong += found == everyOne ? 0 : 1;
    }
    return wrong;
}

// Point `n` deleted, leaving `held`: the painter redraws from it, the layer
// takes it out.
Step takeOut(const char* name, int n, std::vector<TPoint> held) {
    return Step{
        name,
        [held = std::move(held)](WorkingState& state, bool&, bool&) { setPoints(state, held); },
        [n](Painted& p) { p.markers().redrawPointsFrom(n); },
        [n](Layered& l) { l.markers().takeOutPoints(n); }};
}

std::vector<Step> work() {
    // Points across a tile's edge, at the picture's edges and corner, and
    // crowded over each other; a calibration marker drawn over them later.
    const std::vector<TPoint> points{{100, 100}, {105, 103}, {255, 120}, {3, 5},
                                     {595, 395}, {256, 256}, {110, 98},  {300, 200}};
    std::vector<Step> steps;
    steps.push_back(step("first calibration point", [](auto m) { m.drawCalMarker(30, 30, 1, 0); }));
    steps.push_back(
        step("second, across a tile's edge", [](auto m) { m.drawCalMarker(250, 255, 2, 25); }));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int n = int(i) + 1;
        const TPoint p = points[i];
        Step s = step("capture", [p, n](auto m) { m.drawPointMarker(p.X, p.Y, n, 25 * (n - 1)); });
        std::vector<TPoint> held(points.begin(), points.begin() + std::ptrdiff_t(n));
        s.setUp = [held](WorkingState& state, bool&, bool&) { setPoints(state, held); };
        steps.push_back(s);
    }
    Step undo = step("undo the last capture", [](auto m) { m.erasePointMarker(300, 200, 175); });
    undo.setUp = [points](WorkingState& state, bool&, bool&) {
        setPoints(state, std::vector<TPoint>(points.begin(), points.begin() + 7));
    };
    steps.push_back(undo);
    steps.push_back(step("third calibration point over the points",
                         [](auto m) { m.drawCalMarker(104, 101, 3, 50); }));
    std::vector<TPoint> moved(points.begin(), points.begin() + 7);
    moved[1] = TPoint{140, 90};
    Step move = step("move point 2", [](auto m) { m.redrawPointsFrom(2); });
    move.setUp = [moved](WorkingState& state, bool&, bool&) { setPoints(state, moved); };
    steps.push_back(move);
    // Only point 3 moved, far across the picture: the layer changes it in
    // place, as the painter redraws from it.
    std::vector<TPoint> movedAlone = moved;
    movedAlone[2] = TPoint{520, 340};
    steps.push_back(Step{"move point 3 alone",
                         [movedAlone](WorkingState& state, bool&, bool&) { setPoints(state, movedAlone); },
                         [](Painted& p) { p.markers().redrawPointsFrom(3); },
                         [](Layered& l) { l.markers().movePointMarker(3); }});
    steps.push_back(Step{"and back",
                         [moved](WorkingState& state, bool&, bool&) { setPoints(state, moved); },
                         [](Painted& p) { p.markers().redrawPointsFrom(3); },
                         [](Layered& l) { l.markers().movePointMarker(3); }});
    std::vector<TPoint> deleted(moved.begin() + 1, moved.end());
    steps.push_back(takeOut("delete point 1", 1, deleted));
    Step back = step("undo the delete", [](auto m) { m.redrawPointsFrom(1); });
    back.setUp = [moved](WorkingState& state, bool&, bool&) { setPoints(state, moved); };
    steps.push_back(back);
    steps.push_back(step("clear calibration point 2",
                         [](auto m) { m.eraseCalMarker(250, 255, 25); }));
    Step hide = step("hide the points", [](auto m) { m.hideAllPointMarkers(); });
    hide.setUp = [](WorkingState&, bool& pointsShown, bool&) { pointsShown = false; };
    steps.push_back(hide);
    std::vector<TPoint> more = moved;
    more.push_back(TPoint{108, 104});
    Step unseen = step("capture while hidden", [](auto m) { m.drawPointMarker(108, 104, 8, 175); });
    unseen.setUp = [more](WorkingState& state, bool&, bool&) { setPoints(state, more); };
    steps.push_back(unseen);
    steps.push_back(step("a calibration point over it", [](auto m) { m.drawCalMarker(250, 255, 2, 25); }));
    more.push_back(TPoint{590, 10});
    Step unseen2 = step("another while hidden", [](auto m) { m.drawPointMarker(590, 10, 9, 200); });
    unseen2.setUp = [more](WorkingState& state, bool&, bool&) { setPoints(state, more); };
    steps.push_back(unseen2);
    Step undoUnseen = step("undo it while hidden", [](auto m) { m.erasePointMarker(590, 10, 200); });
    undoUnseen.setUp = [moved](WorkingState& state, bool&, bool&) {
        std::vector<TPoint> held = moved;
        held.push_back(TPoint{108, 104});
        setPoints(state, held);
    };
    steps.push_back(undoUnseen);
    Step show = step("show the points", [](auto m) { m.showAllPointMarkers(); });
    show.setUp = [](WorkingState&, bool& pointsShown, bool&) { pointsShown = true; };
    steps.push_back(show);
    Step recolour = step("recolour and show the calibration points", [](auto m) {
        m.hideAllCalMarkers();
        const std::vector<CalMarkerEntry> entries{{1, 30, 30}, {3, 104, 101}};
        m.showAllCalMarkers(entries);
    });
    recolour.setUp = [](WorkingState& state, bool&, bool&) { state.calMarkerColor = clBlue; };
    steps.push_back(recolour);
    // Enough points that a delete changes more markers than are mended one
    // by one: the area it reports must still hold every one of them.
    std::vector<TPoint> many = moved;
    many.push_back(TPoint{108, 104});
    const std::size_t before = many.size();
    for (int k = 0; k < 40; ++k) {
        many.push_back(TPoint{15 + (k * 113) % 570, 12 + (k * 37) % 380});
    }
    Step crowd = step("capture forty more", [many, before](auto m) {
        for (std::size_t i = before; i < many.size(); ++i) {
            const int n = int(i) + 1;
            m.drawPointMarker(many[i].X, many[i].Y, n, 25 * (n - 1));
        }
    });
    crowd.setUp = [many](WorkingState& state, bool&, bool&) { setPoints(state, many); };
    steps.push_back(crowd);
    std::vector<TPoint> fewer(many.begin() + 1, many.end());
    steps.push_back(takeOut("delete point 1 of many", 1, fewer));
    Step backMany = step("undo that delete", [](auto m) { m.redrawPointsFrom(1); });
    backMany.setUp = [many](WorkingState& state, bool&, bool&) { setPoints(state, many); };
    steps.push_back(backMany);
    // A marker drawn between the points' markers keeps its place in the
    // order while theirs move along it.
    steps.push_back(step("a calibration point over the crowd",
                         [](auto m) { m.drawCalMarker(250, 255, 2, 25); }));
    std::vector<TPoint> after = many;
    after.push_back(TPoint{400, 300});
    after.push_back(TPoint{252, 250});
    Step two = step("two points after it", [after](auto m) {
        for (std::size_t i = after.size() - 2; i < after.size(); ++i) {
            const int n = int(i) + 1;
            m.drawPointMarker(after[i].X, after[i].Y, n, 25 * (n - 1));
        }
    });
    two.setUp = [after](WorkingState& state, bool&, bool&) { setPoints(state, after); };
    steps.push_back(two);
    std::vector<TPoint> across = after;
    across.erase(across.begin() + 2);
    steps.push_back(takeOut("delete point 3 across it", 3, across));
    std::vector<TPoint> last = across;
    last.pop_back();
    steps.push_back(takeOut("delete the last point", int(across.size()), last));
    std::vector<TPoint> nextToLast = last;
    nextToLast.erase(nextToLast.end() - 2);
    steps.push_back(takeOut("delete the one before the last", int(last.size()) - 1, nextToLast));
    return steps;
}

class MarkerLayerTest : public ::testing::TestWithParam<bool> {};

// The layer over the picture looks, after every step of a piece of work,
// exactly as the picture a painter draws the markers into: composed by
// tiles for the screen, drawn whole for a file, and burned with its strips
// for a project, whose strips hold what the painter's hold, also in slots
// that markers left.
TEST_P(MarkerLayerTest, LooksAndSavesAsMarkersDrawnIntoThePicture) {
    const Bitmap base = picture(GetParam());
    Painted painted(base);
    Layered layered(base);
    for (WorkingState* state : {&painted.state, &layered.state}) {
        state->FormCreate();
        state->pointMarkerColor = clBlack;
    }
    const QRect all(0, 0, base.Width(), base.Height());
    for (const Step& s : work()) {
        SCOPED_TRACE(s.name);
        if (s.setUp) {
            s.setUp(painted.state, painted.pointsShown, painted.calShown);
            s.setUp(layered.state, layered.pointsShown, layered.calShown);
        }
        s.painted(painted);
        s.layered(layered);
        EXPECT_EQ(bytesOf(base), bytesOf(layered.picture)) << "the picture itself is not drawn on";
        const QByteArray expected = bytesOf(painted.picture);
        EXPECT_EQ(bytesOf(layered.shown.region(all)), expected);
        EXPECT_EQ(bytesOf(layered.layer.burnedInto(layered.picture)), expected);
        EXPECT_EQ(layered.picture.encodeBmp(layered.layer.markedParts(layered.picture)),
                  painted.picture.encodeBmp());
        // The pieces a view paints cover the picture once, each showing it.
        QImage pieces(base.Width(), base.Height(), QImage::Format_RGB32);
        layered.shown.forEachPiece(all, [&](const QRect& part, const QImage& image, QPoint at) {
            for (int y = 0; y < part.height(); ++y) {
                for (int x = 0; x < part.width(); ++x) {
                    pieces.setPixel(part.left() + x, part.top() + y,
                                    image.pixel(at.x() + x, at.y() + y));
                }
            }
        });
        EXPECT_EQ(pieces, painted.picture.image().convertToFormat(QImage::Format_RGB32));
        // A look at a small area finds the markers over it that a look at
        // every marker finds, in their order, whatever the edits did.
        EXPECT_EQ(wrongLooks(layered.layer, looksOver(base)), 0);

        const BurnedMarkers burned = burnMarkers(layered.picture, layered.layer,
                                                 layered.pointStrip, layered.calStrip,
                                                 layered.state);
        EXPECT_EQ(bytesOf(burned.picture), bytesOf(base)) << "the picture itself is not copied";
        EXPECT_EQ(burned.picture.encodeBmp(burned.marked), painted.picture.encodeBmp());
        EXPECT_EQ(burned.pointStrip.image(), painted.pointStrip.image());
        EXPECT_EQ(burned.calStrip.image(), painted.calStrip.image());
    }
}

// Past the strips' slots a delete of point 1 (or of points 1 to 3) takes
// their markers out and renumbers the rest in place, and its undo puts them
// back the same way: the layer, what it shows and the strips it keeps are
// those a redraw of every point from the first gives. So they are with
// markers drawn after the points: a calibration marker in a colour changed
// since, or another curve's points over them.
TEST(MarkerLayerDeleteTest, TakingOutAndPuttingBackPointOneLeaveWhatARedrawLeaves) {
    const Bitmap base = picture(false);
    std::vector<TPoint> points;
    points.reserve(PointLimits::kStripSlots + 3);
    for (int k = 0; k < PointLimits::kStripSlots + 3; ++k) {
        points.push_back(TPoint{20 + (k * 71) % 420, 15 + (k * 43) % 370});
    }
    // The first point past the slots moves into the last one from the
    // picture's edge, where its patch fills that slot only in part. The
    // next one's number, renumbered, changes in the last column of tiles and
    // squares, which no other marker meets.
    points[PointLimits::kStripSlots] = TPoint{2, 200};
    points[PointLimits::kStripSlots + 1] = TPoint{494, 200};
    for (const int moved : {1, 3}) {
        const std::vector<TPoint> fewer(points.begin() + moved, points.end());
        for (const bool putBack : {false, true}) {
            for (const char* following : {"nothing", "a calibration marker", "another curve"}) {
                SCOPED_TRACE(std::to_string(moved) + (putBack ? " put back, " : " taken out, ") +
                             following + " after the points");
                const std::string after_ = following;
                const std::vector<TPoint>& before = putBack ? fewer : points;
                const std::vector<TPoint>& after = putBack ? points : fewer;
                Layered edited(base);
                Layered redrawn(base);
                for (Layered* l : {&edited, &redrawn}) {
                    l->state.FormCreate();
                    l->state.pointMarkerColor = clBlack;
                    MarkerLayerEditor m = l->markers();
                    m.drawCalMarker(30, 30, 1, 0);
                    setPoints(l->state, before);
                    for (std::size_t i = 0; i < before.size(); ++i) {
                        const int n = int(i) + 1;
                        m.drawPointMarker(before[i].X, before[i].Y, n, 25 * (n - 1));
                    }
                    if (after_ == "a calibration marker") {
                        m.drawCalMarker(250, 255, 2, 25);
                        l->state.calMarkerColor = clBlue;
                    } else if (after_ == "another curve") {
                        std::vector<LayerMarker> other;
                        for (int n = 1; n <= 40; ++n) {
                            other.push_back(LayerMarker{MarkerKind::Point, n, 24 + (n * 67) % 420,
                                                        18 + (n * 41) % 370, 25 * (n - 1),
                                                        TColor(0x3c8c28), 1});
                        }
                        l->layer.addMarkers(other);
                    }
                    // The markers redrawn take today's colour.
                    l->state.pointMarkerColor = clRed;
                    setPoints(l->state, after);
                }
                // Shown before the edit, as on the screen: its tiles are composed.
                const QRect all(0, 0, base.Width(), base.Height());
                (void)edited.shown.region(all);
                if (putBack) {
                    edited.markers().putBackPoints(1, moved);
                } else {
                    edited.markers().takeOutPoints(1, moved);
                }
                redrawn.markers().redrawPointsFrom(1);
                EXPECT_EQ(edited.layer.drawn(), redrawn.layer.drawn());
                EXPECT_EQ(bytesOf(edited.shown.region(all)),
                          bytesOf(redrawn.layer.burnedInto(base)));
                const BurnedMarkers a = burnMarkers(base, edited.layer, edited.pointStrip,
                                                    edited.calStrip, edited.state);
                const BurnedMarkers b = burnMarkers(base, redrawn.layer, redrawn.pointStrip,
                                                    redrawn.calStrip, redrawn.state);
                EXPECT_EQ(a.pointStrip.image(), b.pointStrip.image());
                EXPECT_EQ(a.calStrip.image(), b.calStrip.image());
                // A look at a small area finds the markers over it, also the
                // wide ones whose numbers reach it.
                std::vector<QRect> looks = looksOver(base);
                for (int y = 150; y < 250; y += 7) {
                    for (int x = 440; x < 560; x += 9) {
                        looks.emplace_back(x, y, 8, 8);
                    }
                }
                EXPECT_EQ(wrongLooks(edited.layer, looks), 0);
                // The last capture undone next: its marker is found and
                // forgotten where the edit left it.
                const TPoint last = after.back();
                for (Layered* l : {&edited, &redrawn}) {
                    setPoints(l->state, std::vector<TPoint>(after.begin(), after.end() - 1));
                    l->markers().erasePointMarker(last.X, last.Y, 25 * (int(after.size()) - 1));
                }
                EXPECT_EQ(edited.layer.drawn(), redrawn.layer.drawn());
                EXPECT_EQ(bytesOf(edited.shown.region(all)),
                          bytesOf(redrawn.layer.burnedInto(base)));
                EXPECT_EQ(wrongLooks(edited.layer, looks), 0);
            }
        }
    }
}

// The first hundred markers keep the classic 25-pixel patch (the label of
// point 100 is cut to it, as the project files hold it); a point past the
// strips' slots shows its whole number, up to the largest a curve holds.
TEST(MarkerLayerWidthTest, APointPastTheSlotsShowsItsWholeNumber) {
    // Grey, so that the label's white box shows too.
    QImage grey(200, 60, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    const Bitmap base = Bitmap::fromImage(grey);
    const auto inkColumns = [&](int n) {
        MarkerLayer layer;
        layer.replace({LayerMarker{MarkerKind::Point, n, 30, 30, 0, clBlack, 0}});
        const QImage burned = layer.burnedInto(base).image();
        int first = burned.width();
        int last = -1;
        for (int y = 0; y < burned.height(); ++y) {
            for (int x = 0; x < burned.width(); ++x) {
                if (burned.pixel(x, y) != qRgb(128, 128, 128)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return std::pair(first, last);
    };
    // The patch spans columns 20 to 44.
    EXPECT_LE(inkColumns(99).second, 44);
    EXPECT_EQ(inkColumns(100).second, 44) << "cut to the patch";
    const int wide101 = inkColumns(101).second;
    const int wideMost = inkColumns(PointLimits::kMaxPoints).second;
    EXPECT_GT(wide101, 44);
    EXPECT_GT(wideMost, wide101 + 20) << "seven digits against three";
    EXPECT_LT(wideMost, 20 + markers::kWideMarkerWidth - 1) << "the whole label, not cut";
}

// A marker's cover is the pixels drawing it changes: the view paints only
// those again when the marker comes or goes, so a pixel left out would keep
// a stale look on the screen. Mid-grey under the marker, so that its ink and
// its label's box both change every pixel they cover.
TEST(MarkerLayerCoverTest, AMarkersCoverIsThePixelsItsDrawingChanges) {
    QImage grey(200, 60, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    const Bitmap base = Bitmap::fromImage(grey);
    const LayerMarker cases[] = {
        {MarkerKind::Point, 1, 30, 30, 0, clBlack, 0},
        {MarkerKind::Point, 47, 30, 30, 0, clRed, 1},
        {MarkerKind::Point, 100, 60, 20, 0, clBlack, 0},
        {MarkerKind::Point, 101, 100, 30, 0, clBlack, 0},
        {MarkerKind::Point, PointLimits::kMaxPoints, 100, 30, 0, clBlue, 2},
        {MarkerKind::Calibration, 2, 40, 40, 25, clBlue, 0},
        {MarkerKind::Point, 12, 3, 58, 0, clBlack, 0},  // cut by the picture's corner
    };
    for (const LayerMarker& m : cases) {
        SCOPED_TRACE(testing::Message() << (m.kind == MarkerKind::Point ? "point " : "C") << m.n);
        MarkerLayer layer;
        layer.replace({m});
        const QImage burned = layer.burnedInto(base).image();
        const QRegion cover = MarkerLayer::coverOf(m);
        EXPECT_TRUE((cover - QRegion(MarkerLayer::markerArea(m))).isEmpty());
        EXPECT_LT(cover.boundingRect().width() * cover.boundingRect().height(),
                  MarkerLayer::markerArea(m).width() * MarkerLayer::markerArea(m).height())
            << "the cover, not the whole area";
        int wrong = 0;
        for (int y = 0; y < burned.height(); ++y) {
            for (int x = 0; x < burned.width(); ++x) {
                const bool changed = burned.pixel(x, y) != qRgb(128, 128, 128);
                if (changed != cover.contains(QPoint(x, y)) && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y
                                  << (changed ? " changed, not covered" : " covered, unchanged");
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, MarkerLayerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Indexed8") : std::string("RGB32");
                         });

// Only the tiles an edit touches are composed again: a marker added far
// from the others leaves their tiles' copies alone.
// A tile composed for a part of it shows every marker in it, those outside
// that part too, when another part of it is shown later.
TEST(MarkedPictureTest, ATileComposedForAPartOfItHoldsAllItsMarkers) {
    const Bitmap base = picture(false);
    Layered layered(base);
    layered.state.FormCreate();
    layered.markers().drawCalMarker(40, 40, 1, 0);
    layered.markers().drawCalMarker(200, 180, 2, 25);
    layered.shown.invalidate(QRect(0, 0, base.Width(), base.Height()));
    // Only the far corner of the first tile is shown first.
    layered.shown.forEachPiece(QRect(240, 240, 8, 8), [](const QRect&, const QImage&, QPoint) {});
    const Bitmap burned = layered.layer.burnedInto(base);
    for (const QPoint centre : {QPoint(40, 40), QPoint(200, 180)}) {
        const QRect patch = MarkerLayer::patchArea(centre.x(), centre.y());
        int wrong = 0;
        layered.shown.forEachPiece(patch, [&](const QRect& part, const QImage& image, QPoint at) {
            for (int y = 0; y < part.height(); ++y) {
                for (int x = 0; x < part.width(); ++x) {
                    if (image.pixel(at.x() + x, at.y() + y) !=
                        burned.image().pixel(part.left() + x, part.top() + y)) {
                        ++wrong;
                    }
                }
            }
        });
        EXPECT_EQ(wrong, 0) << centre.x() << "," << centre.y();
    }
}

TEST(MarkedPictureTest, AnEditComposesOnlyTheTilesItTouches) {
    const Bitmap base = picture(false);
    Layered layered(base);
    layered.state.FormCreate();
    layered.markers().drawCalMarker(30, 30, 1, 0);
    const QRect all(0, 0, base.Width(), base.Height());
    std::vector<QImage> before;
    layered.shown.forEachPiece(all, [&](const QRect&, const QImage& image, QPoint) {
        before.push_back(image);
    });
    layered.markers().drawCalMarker(500, 300, 2, 25);
    int sameCopies = 0;
    layered.shown.forEachPiece(all, [&](const QRect& part, const QImage& image, QPoint) {
        if (part.contains(30, 30)) {
            sameCopies += image.cacheKey() == before.front().cacheKey() ? 1 : 0;
        }
    });
    EXPECT_EQ(sameCopies, 1);
}

// A BMP file of `image`'s colours with 24 or 32 bits a pixel, rows
// bottom-up as the format has them.
QByteArray bmpOf(const QImage& image, int depth) {
    const int bytes = depth / 8;
    const int stride = (image.width() * bytes + 3) / 4 * 4;
    QByteArray file(54 + stride * image.height(), '\0');
    const auto put = [&](int at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            file[at + i] = char((value >> (8 * i)) & 0xFF);
        }
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, std::uint32_t(file.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, std::uint32_t(image.width()), 4);
    put(22, std::uint32_t(image.height()), 4);
    put(26, 1, 2);
    put(28, std::uint32_t(depth), 2);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int at = 54 + (image.height() - 1 - y) * stride + x * bytes;
            put(at, std::uint32_t(qBlue(c)) | std::uint32_t(qGreen(c)) << 8 | std::uint32_t(qRed(c)) << 16, 3);
        }
    }
    return file;
}

// Zoomed out, the view draws only the markers' pixels it shows, from their
// shapes. At every pixel, and at every third column and fifth row, those
// are the pixels drawing the markers into the picture gives: labels of
// every length in two colours, overlapping one another and the picture's
// edges, on a 32-bit and a 24-bit picture. A palette picture, whose
// colours change as they are drawn, is left to the composed tiles.
TEST(MarkedPictureTest, MarkersDrawnAtSampledPixelsAreThoseDrawnIntoThePicture) {
    std::vector<LayerMarker> list;
    const int labels[] = {1, 7, 10, 99, 100, 4711, 12345, 20000, 1000000};
    int k = 0;
    for (const int n : labels) {
        for (const QPoint at : {QPoint(8 + 11 * k, 9 + 7 * k), QPoint(115 - 9 * k, 60 + 3 * k),
                                QPoint(2 + 13 * k, 88)}) {
            list.push_back(LayerMarker{MarkerKind::Point, n, at.x(), at.y(), 0,
                                       k % 2 == 0 ? clRed : TColor(0x3c8c28), k % 3});
        }
        ++k;
    }
    list.push_back(LayerMarker{MarkerKind::Calibration, 2, 40, 40, 25, clBlue, 0});
    list.push_back(LayerMarker{MarkerKind::Calibration, 3, 119, 0, 50, clBlue, 0});
    const QImage drawn = picture(false).image().copy(0, 0, 120, 90);
    for (const int depth : {32, 24}) {
        SCOPED_TRACE(depth);
        const Bitmap base = Bitmap::decodeBmp(bmpOf(drawn, depth), QStringLiteral("sampled"));
        ASSERT_EQ(base.image().format(), depth == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
        MarkerLayer layer;
        layer.replace(list);
        const MarkedPicture shown(base, layer);
        const QImage burned = layer.burnedInto(base).image().convertToFormat(QImage::Format_RGB32);
        for (const int step : {1, 3}) {
            SCOPED_TRACE(step);
            std::vector<int> columns;
            std::vector<int> rows;
            for (int x = 1; x < base.Width(); x += step) {
                columns.push_back(x);
            }
            for (int y = 0; y < base.Height(); y += step == 1 ? 1 : 5) {
                rows.push_back(y);
            }
            QImage out(int(columns.size()), int(rows.size()), QImage::Format_RGB32);
            const QImage under = base.image().convertToFormat(QImage::Format_RGB32);
            for (int j = 0; j < out.height(); ++j) {
                for (int i = 0; i < out.width(); ++i) {
                    out.setPixel(i, j, under.pixel(columns[std::size_t(i)], rows[std::size_t(j)]));
                }
            }
            ASSERT_TRUE(shown.drawSampled(columns, rows, out.bits(), out.bytesPerLine()));
            int wrong = 0;
            for (int j = 0; j < out.height(); ++j) {
                for (int i = 0; i < out.width(); ++i) {
                    const int x = columns[std::size_t(i)];
                    const int y = rows[std::size_t(j)];
                    if (out.pixel(i, j) != burned.pixel(x, y) && ++wrong <= 3) {
                        ADD_FAILURE() << "pixel " << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    ASSERT_TRUE(bitmap_test::repeatingPaletteImage(120, 90).save(&written, "BMP"));
    const Bitmap indexed = Bitmap::decodeBmp(written.data(), QStringLiteral("palette"));
    ASSERT_EQ(indexed.image().format(), QImage::Format_Indexed8);
    MarkerLayer layer;
    layer.replace(list);
    const MarkedPicture shown(indexed, layer);
    QImage out(4, 4, QImage::Format_RGB32);
    const std::vector<int> some{0, 10, 20, 30};
    EXPECT_FALSE(shown.drawSampled(some, some, out.bits(), out.bytesPerLine()));
}

}  // namespace
