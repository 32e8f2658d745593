#pragma once

#include <QImage>

#include "support/app_fixture.h"

class TCalibrateForm;

// A chart whose every pixel differs from its neighbours, so that a marker
// left behind or a patch put back in the wrong place always shows.
QImage chartImage(int width = 400, int height = 300);

// An AppTest with the steps of a piece of work as a user does them: open a
// chart, calibrate it by three clicks and typed values, click points.
class WorkTest : public AppTest {
protected:
    TCalibrateForm& dialog();
    StringGrid& calTable();
    StringGrid& dataTable();
    // The picture as it is shown, markers and all.
    Bitmap picture();
    // The picture's own pixels, under the markers.
    Bitmap& basePicture();
    WorkingState& st() { return form().document.state; }

    // Writes a chart picture into the working folder and returns its path.
    QString writeChart(const QString& name, const QImage& image = chartImage());
    // Opens a picture through the open dialog; a failure ends at the error
    // report, as from the menu.
    void openChart(const QString& path);
    // A move to (x, y) and a click there.
    void click(int x, int y, Qt::MouseButton button = Qt::LeftButton);
    // Keys to the widget with the keyboard focus, as the user's go, then Tab.
    void type(const QString& text);
    // Places the three reference points by clicking and types their values:
    // 30 pixels per X unit from (50, 250), 2 pixels per Y unit upwards.
    void calibrateByClicks();
    // The X and Y texts of a data-table row.
    QStringList row(int r);
    // The whole picture's pixels.
    QImage pixels();
};
