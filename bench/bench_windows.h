#pragma once

// The program's windows for the benchmarks that drive them, made as the
// program makes them and shown, and the gestures the benchmarks use: the
// open command, the calibration dialog's button, clicks and moves on Image1.
// Everything goes through the windows' widgets and handlers.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "app/form1.h"
#include "app/startup.h"
#include "bench_support.h"
#include "calibration/calibrate_form.h"
#include "platform/bitmap.h"
#include "platform/grid_view.h"
#include "platform/scripted_dialogs.h"
#include "platform/user_dialogs.h"
#include "workspace/image_view.h"

namespace bench {

// Made once and never destroyed: they must not outlive the application
// object, which main destroys first.
inline Windows& windows() {
    static Windows* made = [] {
        auto* w = new Windows(createWindows());
        showAtStart(*w);
        settle();
        return w;
    }();
    return *made;
}

// The scripted dialogs the benchmark main installs.
inline ScriptedDialogs& scripted() {
    return dynamic_cast<ScriptedDialogs&>(dialogs());
}

// A 24-bit BMP of the given size with the chart's kind of content, made once
// per size in the pictures' folder.
inline QString bmpOfSize(int width, int height) {
    if (width == kWidth && height == kHeight) {
        return pictures().bmp;
    }
    QString path = pictures().path(QStringLiteral("chart-%1x%2.bmp").arg(width).arg(height));
    if (!QFile::exists(path)) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                image.setPixel(x, y, qRgb(120 + x % 100, 150 + y % 80, 200));
            }
        }
        Bitmap::fromImage(image).SaveToFile(path);
    }
    return path;
}

// Opens a picture with the open command; a calibration in force is dropped.
// The picture opens fitted to the window; it is then shown at 1:1, where a
// control pixel is a picture pixel, as click() and move() take them.
inline void openPicture(const QString& path) {
    scripted().answer(MsgResult::No);
    windows().Form1->FileOpen1Accept(path);
    scripted().clear();
    windows().Form1->zoomAbout(1.0, QPointF(0, 0));
    settle();
}

// Calibrates a picture of the given size through the calibration table and
// its Calibrate button: three reference points near three corners.
inline bool calibrate(int width, int height) {
    TForm1& form = *windows().Form1;
    StringGrid& grid = form.CalibrateForm->CalibrateGrid->grid();
    const int left = width / 60;
    const int right = width - width / 60;
    const int bottom = height - height / 8;
    const int top = height / 80;
    const QString rows[3][4] = {
        {QString::number(left), QString::number(bottom), QStringLiteral("0"), QStringLiteral("0")},
        {QString::number(right), QString::number(bottom), QStringLiteral("10"),
         QStringLiteral("0")},
        {QString::number(left), QString::number(top), QStringLiteral("0"), QStringLiteral("100")},
    };
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 4; ++c) {
            grid.SetCells(c, r, rows[r - 1][c - 1]);
        }
    }
    form.calibrationSession.CalibrateButtonClick();
    settle();
    return form.calibrationSession.getBool(QStringLiteral("calibrated"));
}

inline void send(QWidget* widget, QEvent::Type type, Qt::MouseButton button,
                 Qt::MouseButtons buttons, int x, int y) {
    const QPointF at(x + 0.5, y + 0.5);
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A click on Image1 at picture pixel (x, y): press and release.
inline void click(Qt::MouseButton button, int x, int y) {
    ImageView* image = windows().Form1->Image1;
    send(image, QEvent::MouseButtonPress, button, button, x, y);
    send(image, QEvent::MouseButtonRelease, button, Qt::NoButton, x, y);
}

inline void move(int x, int y) {
    send(windows().Form1->Image1, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, x, y);
}

}  // namespace bench
