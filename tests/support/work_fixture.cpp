/*
 * Drives the main window and the calibration dialog with simulated mouse and key events, and gives
 * tests direct access to the grids and pictures behind them. Calibration combines the helpers: a
 * click on the picture, then two typed values, for each of three points.
 */
#include "support/work_fixture.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "calibration/calibrate_form.h"
#include "platform/error_report.h"
#include "platform/grid_view.h"
#include "workspace/image_view.h"

QImage chartImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The formula lets a test work out any pixel: at x 10, y 20 it gives red 130, green
            // 130 ^ 100 = 230 and blue 230.
            image.setPixel(
                x, y, qRgb((x * 7 + y * 3) & 0xFF, (x * 13 ^ y * 5) & 0xFF, (x + y * 11) & 0xFF));
        }
    }
    return image;
}

TCalibrateForm& WorkTest::dialog() {
    return *windows.CalibrateForm;
}
StringGrid& WorkTest::calTable() {
    return dialog().CalibrateGrid->grid();
}
StringGrid& WorkTest::dataTable() {
    return form().DataGrid->grid();
}
Bitmap WorkTest::picture() {
    return form().document.markedPicture();
}

Bitmap& WorkTest::basePicture() {
    return form().Image1->Picture();
}

QString WorkTest::writeChart(const QString& name, const QImage& image) {
    QString path = folder.file(name);
    Bitmap::fromImage(image).SaveToFile(path);
    return path;
}

void WorkTest::openChart(const QString& path) {
    // The answer is scripted first because trigger runs the command before it returns.
    dialogs->chooseFile(path);
    ErrorReport::guard([this] { form().FileOpen1->trigger(); });
}

void WorkTest::click(int x, int y, Qt::MouseButton button) {
    QTest::mouseMove(form().Image1, QPoint(x, y));
    QTest::mouseClick(form().Image1, button, Qt::NoModifier, QPoint(x, y));
}

void WorkTest::type(const QString& text) {
    // Focus is looked up anew for each key, since it can move between keys; with no focus, the
    // calibration grid gets them.
    auto focused = [this]() -> QWidget* {
        QWidget* w = QApplication::focusWidget();
        return w != nullptr ? w : dialog().CalibrateGrid;
    };
    // The first key opens the cell's editor, which then takes the rest.
    for (const QChar c : text) {
        QTest::keyClick(focused(), c.toLatin1());
    }
    QTest::keyClick(focused(), Qt::Key_Tab);
}

// The points make 300 pixels span 10 in x and 200 pixels span 100 in y, so the picture must reach
// past (350, 250). A failed ASSERT_TRUE leaves only this function; the calling test goes on.
void WorkTest::calibrateByClicks() {
    form().toolsCalibrate->trigger();
    ASSERT_TRUE(dialog().isVisible());
    click(50, 250);
    type(QStringLiteral("0"));
    type(QStringLiteral("0"));
    click(350, 250);
    type(QStringLiteral("10"));
    type(QStringLiteral("0"));
    click(50, 50);
    type(QStringLiteral("0"));
    type(QStringLiteral("100"));
    QTest::mouseClick(dialog().CalibrateButton, Qt::LeftButton);
}

QStringList WorkTest::row(int r) {
    return {dataTable().Cells(1, r), dataTable().Cells(2, r)};
}

QImage WorkTest::pixels() {
    const Bitmap shown = picture();
    return shown.copyRegion(TRect{0, 0, shown.Width(), shown.Height()});
}
