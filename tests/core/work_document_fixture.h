#pragma once

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

#include "calibration/calibration_table.h"
#include "document/calibration_session.h"
#include "document/work_document.h"
#include "support/test_env.h"
#include "workspace/magnifier.h"

// The calibration dialog as a test sees it: whether it is open, and where
// the session put the keyboard.
struct FakeCalibrationDialog final : CalibrationDialogView {
    bool open = false;
    int opens = 0;
    int closes = 0;
    int focusCol = -1;
    int focusRow = -1;

    bool isDialogOpen() const override { return open; }
    void openDialog() override {
        open = true;
        ++opens;
    }
    void closeDialog() override {
        open = false;
        ++closes;
    }
    void focusDialogCell(int col, int row) override {
        focusCol = col;
        focusRow = row;
    }
};

// A magnifier surface with no window: a 180 x 180 bitmap.
struct FakeMagnifier final : MagnifierSurface {
    FakeMagnifier() { clearSurface(); }
    Bitmap& surface() override { return surface_; }
    void clearSurface() override { surface_ = Bitmap::fromImage(blank()); }
    int ClientWidth() const override { return 180; }
    int ClientHeight() const override { return 180; }
    static QImage blank() {
        QImage image(180, 180, QImage::Format_RGB32);
        image.fill(Qt::gray);
        return image;
    }
    Bitmap surface_;
};

// A document with a picture open, the calibration session on it and a fake
// dialog, and what the document told the windows.
class WorkDocumentTest : public ::testing::Test {
protected:
    WorkDocumentTest() {
        session.attachDialog(&dialog);
        QObject::connect(&document, &WorkDocument::statusTextChanged,
                         [this](int panel, const QString& text) { status[panel] = text; });
        QObject::connect(&document, &WorkDocument::anglesChanged,
                         [this](const QString& theta, const QString& phi) {
                             angles = QStringList{theta, phi};
                         });
        document.picture = Bitmap::fromImage(chart());
        document.state.imageFileName = QStringLiteral("chart.bmp");
    }

    // A picture whose every pixel differs from its neighbours.
    static QImage chart() {
        QImage image(600, 400, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                image.setPixel(
                    x, y,
                    qRgb((x * 7 + y * 3) & 0xFF, (x * 13 ^ y * 5) & 0xFF, (x + y * 11) & 0xFF));
            }
        }
        return image;
    }

    QImage pixels() const { return document.markedPicture().image().copy(); }

    void setRow(int row, const QString& px, const QString& py, const QString& dx,
                const QString& dy) {
        StringGrid& t = document.calibrationTable;
        t.SetCells(CalibrationTable::kPixelXCol, row, px);
        t.SetCells(CalibrationTable::kPixelYCol, row, py);
        t.SetCells(CalibrationTable::kDataXCol, row, dx);
        t.SetCells(CalibrationTable::kDataYCol, row, dy);
    }

    // 40 pixels per X unit from (100, 350), 3 pixels per Y unit upwards.
    void calibrateLinear() {
        setRow(1, QStringLiteral("100"), QStringLiteral("350"), QStringLiteral("0"),
               QStringLiteral("0"));
        setRow(2, QStringLiteral("500"), QStringLiteral("350"), QStringLiteral("10"),
               QStringLiteral("0"));
        setRow(3, QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("0"),
               QStringLiteral("100"));
        session.solveTable();
        dialogs->clear();
    }

    ScopedDialogs dialogs;
    WorkDocument document;
    CalibrationSession session{document};
    FakeCalibrationDialog dialog;
    std::map<int, QString> status;
    QStringList angles;
};
