#pragma once

#include <QObject>
#include <QRegion>
#include <QString>

#include <functional>

#include "calibration/calibration_model.h"
#include "calibration/plot_type.h"
#include "document/curve_set.h"
#include "document/edit_history.h"
#include "document/point_series.h"
#include "platform/bitmap.h"
#include "platform/string_grid.h"
#include "platform/types.h"
#include "workspace/marked_picture.h"
#include "workspace/marker_layer.h"
#include "workspace/markers.h"
#include "workspace/vector_paths.h"
#include "workspace/working_state.h"

class MagnifierSurface;

// The work, with no window in it: the picture and both marker strips, the
// working state (points, counts, colours, magnification), the data table,
// the calibration and its table, the plot type, the two marker switches and
// the magnifier's pen. The windows show it and forward what the user does to
// the controllers that change it; they follow it through its signals.
class WorkDocument final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkDocument)
public:
    WorkDocument();
    ~WorkDocument() override;

    // The shared working state, with the main window's start values.
    WorkingState state;

    // The picture on display (shown by Image1), its own pixels: the markers
    // are drawn over it, never into it.
    Bitmap picture;
    // What the picture's page drew, when it came from a PDF or an SVG:
    // points snap to its paths while `snapToPaths` is on.
    VectorContent vectors;
    bool snapToPaths = true;
    // `p` on the nearest path within `reach` picture pixels, when snapping
    // is on and there is one; `p` itself otherwise.
    QPointF snapped(QPointF p, double reach) const {
        if (!snapToPaths || vectors.paths.empty()) {
            return p;
        }
        return vectors.snap(p, reach).value_or(p);
    }
    // The numbered crosses over the picture, and the picture with them as
    // the user sees it.
    MarkerLayer markerLayer;
    MarkedPicture shownPicture{picture, markerLayer};
    // The strips that hold the pixels under each marker, as the project
    // files keep them: a slot a marker left keeps what that marker was
    // drawn over; the slots of the markers on the picture are filled when
    // the files are written (burnedMarkers()).
    Bitmap copyImage;       // 2500 x 25: one 25-pixel slot per data-table row
    Bitmap calPointsImage;  // 75 x 25: one slot per calibration point

    // The data table (shown by DataGrid) and the calibration table (shown by
    // CalibrateForm's CalibrateGrid).
    StringGrid dataTable;
    StringGrid calibrationTable;
    // The calibration solved from calibrationTable.
    CalibrationModel calibration;

    // The hidden grid an ASCII export is staged in.
    StringGrid ASCIISaveGrid{1, 1};

    // The extension the picture save dialog appends to a name typed without
    // one; follows the format last saved.
    QString imageSaveDefaultExt = QStringLiteral("bmp");

    // The pen the magnifier's crosshair is drawn with: red and 1 pixel wide
    // at start.
    TColor crossHairPenColor = clRed;
    int crossHairPenWidth = 1;

    // The points of the curve: the one writer of pointCount, pointPixels,
    // markerStripOffset, the table's point cells and the point markers.
    PointSeries series{*this};
    // The curves of the work; the series holds the current one's points.
    CurveSet curves{*this};

    // The steps of this piece of work that Undo and Redo walk through.
    EditHistory history;
    // The project the work was last saved as or opened from; empty for none.
    QString projectPath;

    // Whether the work changed since the last project save or open.
    bool workChanged() const { return workChanged_; }
    void setWorkChanged(bool changed);
    // A new piece of work (a picture or a project opened): no steps to undo
    // or redo, and nothing changed.
    void startNewWork();
    // The history changed: Undo and Redo may be offered or not now.
    void historyChanged() { emit editsChanged(); }

    // Asked before the work is put away (another picture or project opened,
    // the program closed); true to go on. With none set, the work goes.
    std::function<bool()> confirmDiscard;
    bool mayDiscardWork() const { return !confirmDiscard || confirmDiscard(); }

    // The plot type the "Plot Type" menu shows ticked.
    PlotType plotType() const { return plotType_; }
    void setPlotType(PlotType type);

    // The "View Point Markers" and "View Calibration Points" switches.
    bool pointMarkersShown() const { return pointMarkersShown_; }
    void setPointMarkersShown(bool shown);
    bool calMarkersShown() const { return calMarkersShown_; }
    void setCalMarkersShown(bool shown);

    // The magnifier factor, 2, 4, 8 or 16; shows at the next pointer move.
    void setMagnification(int factor);

    // The marker layer's edits, with the two switches as they stand now.
    MarkerLayerEditor markers();
    // The picture with the markers drawn into it, as a file of it holds
    // them (Save Image As, printing, the clipboard).
    Bitmap markedPicture() const { return markerLayer.burnedInto(picture); }
    // The picture and the strips as the project's files hold them.
    BurnedMarkers burnedMarkers() const;
    // Copies `source` of the shown picture, stretched, onto `dest` of the
    // magnifier's surface.
    void magnify(const TRect& dest, const TRect& source);
    // The picture's pen and text colour become the point-marker colour, the
    // colour they hold between marker operations.
    void usePointMarkerColor();

    // The magnifier window's surface, once there is one.
    void attachMagnifier(MagnifierSurface* magnifier) { magnifier_ = magnifier; }
    MagnifierSurface* magnifier() const { return magnifier_; }
    // The magnifier shows the last copied square of the picture again, with
    // the crosshair over it (after markers changed under it).
    void refreshZoom();

    // The status bar panel `panel` (0..4) shows `text`.
    void showStatus(int panel, const QString& text) { emit statusTextChanged(panel, text); }
    // The status bar tells for a few seconds what a command did ("Saved
    // run.ppr").
    void showNotice(const QString& text) { emit noticeShown(text); }
    // The toolbar shows the angles of the calibration in force.
    void showAngles() { emit anglesChanged(calibration.thetaCaption(), calibration.phiCaption()); }
    // The status bar's data panels show no values.
    void clearDataTexts();
    // No calibration shows: the data panels empty and the angles blank.
    void showNoCalibration();
    // The picture was replaced: Image1 takes its size.
    void pictureReplaced() {
        shownPicture.reset();
        emit pictureSizeChanged(picture.Width(), picture.Height());
    }

signals:
    void statusTextChanged(int panel, const QString& text);
    void noticeShown(const QString& text);
    // A picture file or a project was opened or saved (for Open Recent).
    void fileUsed(const QString& path);
    void anglesChanged(const QString& theta, const QString& phi);
    void pictureSizeChanged(int width, int height);
    // The look of this area of the picture changed (its pixels or the
    // markers over it): a view shows it again.
    void pictureAreaChanged(const QRect& area);
    // One marker was drawn, taken off or moved: only the pixels of `cover`
    // (its own, see MarkerLayer::coverOf) changed.
    void markerPixelsChanged(const QRegion& cover);
    void plotTypeChanged(PlotType type);
    void markerSwitchesChanged();
    void magnificationChanged(int factor);
    // A long write starts (true) or ends (false): the window shows the
    // hourglass meanwhile.
    void busyChanged(bool busy);
    // The picture is to be painted again at once (after a long write).
    void repaintRequested();
    // The history or the changed flag changed.
    void editsChanged();
    // Curves were added, taken away, renamed or recoloured, or another
    // became current.
    void curvesChanged();
    // The picture's vector paths came or went.
    void vectorsChanged();

private:
    PlotType plotType_ = PlotType::Linear;
    bool pointMarkersShown_ = true;
    bool calMarkersShown_ = true;
    MagnifierSurface* magnifier_ = nullptr;
    bool workChanged_ = false;
};

// Marks a long write for as long as it lives, also when the write throws.
class BusyScope final {
public:
    explicit BusyScope(WorkDocument& document) : document_(document) {
        emit document_.busyChanged(true);
    }
    ~BusyScope() { emit document_.busyChanged(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    WorkDocument& document_;
};
