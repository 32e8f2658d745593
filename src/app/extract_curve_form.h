#pragma once

#include <QDialog>
#include <QImage>
#include <QPointF>

#include <functional>
#include <optional>
#include <utility>

#include "calibration/calibration_model.h"
#include "analysis/curve_extractor.h"
#include "document/curve_points.h"
#include "document/extract_commands.h"
#include "document/picture_tool.h"
#include "workspace/view_mapping.h"
#include "workspace/window_placement.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

enum class PlotType;

// The non-modal dialog "Extract Curve": while it is shown a left click on the
// picture picks the curve (its colour and where tracking starts), the pixels
// that match the colour within the tolerance are highlighted over the
// picture, and "Extract" appends the curve's points to the data table. It
// reaches the rest of the program only through the calls below, which the
// main window sets.
class TExtractCurveForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TExtractCurveForm)
public:
    explicit TExtractCurveForm(QWidget* parent = nullptr);
    ~TExtractCurveForm() override;

    // The extraction's work; the dialog only shows it and reads its fields.
    ExtractCommands* commands = nullptr;
    // Shows the highlight over the picture; a null image removes it.
    std::function<void(const QImage&)> showHighlight;

    QLabel* ColourSwatch = nullptr;
    // What to find: the line picked (at first) or the scatter markers like
    // the one picked.
    QRadioButton* LineButton = nullptr;
    QRadioButton* MarkersButton = nullptr;
    QSpinBox* ToleranceEdit = nullptr;
    QLineEdit* FromXEdit = nullptr;
    QLineEdit* ToXEdit = nullptr;
    QRadioButton* StepXButton = nullptr;
    QLineEdit* StepXEdit = nullptr;
    QRadioButton* PointsButton = nullptr;
    QLineEdit* PointsEdit = nullptr;
    // The picked vector path's own vertices; enabled while the pick is one.
    QRadioButton* VerticesButton = nullptr;
    QPushButton* ExtractButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QLabel* ResultLabel = nullptr;

    // A press on the picture at pixel (x, y) while the dialog is shown; the
    // curve is looked for within `reach` pixels.
    void pictureClicked(Qt::MouseButton button, int x, int y, int reach = 2);
    void ExtractButtonClick();
    // What the fields say now.
    ExtractRequest request() const;
    // The highlight for the colour and tolerance now set.
    void refreshHighlight();

    // As the calibration dialog: where it covers the least of the picture in
    // sight, unless the user has moved it.
    void placeBeside(const QRect& picture, const QRect& area, const QRect& table);
    const WindowPlacement& placement() const { return placement_; }

signals:
    // The dialog was shown or hidden: its colour pick takes the picture's
    // clicks while it is shown.
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    WindowPlacement placement_;
};

// The dialog's colour pick as the picture's tool while the dialog is shown:
// a press picks the curve under it.
class ExtractPickTool final : public PictureTool {
public:
    // `zoom` gives the view's zoom: zoomed out, a screen pixel spans several
    // picture pixels, and the pick looks as far as two screen pixels reach.
    ExtractPickTool(TExtractCurveForm& form, std::function<double()> zoom)
        : form_(form), zoom_(std::move(zoom)) {}
    void press(Qt::MouseButton button, double x, double y) override {
        form_.pictureClicked(button, holdingPixel(x), holdingPixel(y),
                             ExtractCommands::pickReach(zoom_ ? zoom_() : 1.0));
    }

private:
    TExtractCurveForm& form_;
    std::function<double()> zoom_;
};
