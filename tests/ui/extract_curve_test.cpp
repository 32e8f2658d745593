#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "app/extract_curve_form.h"
#include "calibration/calibrate_form.h"
#include "platform/number_text.h"
#include "support/work_fixture.h"
#include "workspace/image_view.h"

namespace {

using ExtractCurveTest = WorkTest;

// The chart calibrateByClicks expects (X 0 to 10 at 30 pixels per unit from
// pixel X 50, Y 0 to 100 at 2 pixels per unit up from pixel Y 250) with the
// curve Y = 20 + 5 X drawn on it, antialiased and 2 pixels wide.
QImage lineChart() {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(20, 40, 160), 2.0));
    const auto at = [](double x) {
        return QPointF(50 + 30 * x + 0.5, 250 - 2 * (20 + 5 * x) + 0.5);
    };
    painter.drawLine(at(-0.5), at(10.5));
    painter.end();
    return image;
}

TEST_F(ExtractCurveTest, ExtractsTheClickedCurveIntoTheTable) {
    openChart(writeChart(QStringLiteral("line.bmp"), lineChart()));
    QTest::mouseMove(form().Image1, QPoint(10, 10));
    EXPECT_FALSE(form().toolsExtractCurve->isEnabled());
    calibrateByClicks();
    ASSERT_TRUE(session().getBool(QStringLiteral("calibrated")));
    EXPECT_TRUE(form().toolsExtractCurve->isEnabled());
    EXPECT_EQ(form().toolsExtractCurve->text(), QStringLiteral("E&xtract Curve..."));
    EXPECT_EQ(form().toolsExtractCurve->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));

    form().toolsExtractCurve->trigger();
    TExtractCurveForm& extract = form().extractCurveForm();
    ASSERT_TRUE(extract.isVisible());
    EXPECT_EQ(extract.windowTitle(), QStringLiteral("Extract Curve"));
    EXPECT_EQ(extract.FromXEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(extract.ToXEdit->text(), QStringLiteral("10"));
    EXPECT_EQ(extract.ToleranceEdit->accessibleName(), QStringLiteral("Tolerance"));
    EXPECT_EQ(extract.FromXEdit->accessibleName(), QStringLiteral("From X"));
    EXPECT_EQ(extract.ToXEdit->accessibleName(), QStringLiteral("To X"));
    EXPECT_EQ(extract.StepXEdit->accessibleName(), QStringLiteral("Step X"));
    EXPECT_EQ(extract.PointsEdit->accessibleName(), QStringLiteral("Points"));

    // A click on the curve picks it and highlights what matches, over the
    // picture: neither the picture's bytes nor the marker strip change.
    const QImage bytesBefore = picture().image().copy();
    const QImage stripBefore = form().document.copyImage.image().copy();
    click(200, 160);
    EXPECT_EQ(st().pointCount, 0);
    EXPECT_LT(colourDistance(fromQColor(extract.ColourSwatch->palette().color(QPalette::Window)),
                             makeColor(20, 40, 160)),
              40.0);
    const QImage highlight = form().Image1->highlight();
    ASSERT_FALSE(highlight.isNull());
    EXPECT_EQ(highlight.pixelIndex(200, 160), 1);
    EXPECT_EQ(highlight.pixelIndex(200, 100), 0);
    EXPECT_EQ(picture().image(), bytesBefore);
    EXPECT_EQ(picture().image().format(), bytesBefore.format());
    EXPECT_EQ(form().document.copyImage.image(), stripBefore);
    // A new tolerance gives a new highlight: none at all leaves only the
    // pixels whose colour is an exact blend of the curve's and the paper's.
    extract.ToleranceEdit->setValue(0);
    EXPECT_NE(form().Image1->highlight(), highlight);

    extract.ToleranceEdit->setValue(150);
    extract.PointsEdit->setText(QStringLiteral("11"));
    QTest::mouseClick(extract.ExtractButton, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(extract.ResultLabel->text(), QStringLiteral("11 points extracted, 0 skipped"));
    EXPECT_EQ(extract.ColourSwatch->accessibleName(), QStringLiteral("Colour"));
    // A picture of pixels has no path vertices to offer.
    EXPECT_FALSE(extract.VerticesButton->isEnabled());
    ASSERT_EQ(st().pointCount, 11);
    for (int n = 1; n <= 11; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(row(n)[0], formatGeneral(n - 1, 6));
        // A quarter pixel is an eighth of a Y unit here.
        EXPECT_NEAR(textToReal(row(n)[1]), 20 + 5 * (n - 1), 0.125);
    }
    EXPECT_EQ(st().markerStripOffset, 11 * 25);
    EXPECT_NE(picture().image(), bytesBefore);

    // Closing takes the highlight away; clicks capture points again, and a
    // right click takes the last extracted point back.
    QTest::mouseClick(extract.CloseButton, Qt::LeftButton);
    EXPECT_FALSE(extract.isVisible());
    EXPECT_TRUE(form().Image1->highlight().isNull());
    click(10, 10, Qt::RightButton);
    EXPECT_EQ(st().pointCount, 10);
    EXPECT_EQ(row(11), QStringList({QString(), QString()}));

    // The whole extraction is one step: Undo after taking back the right
    // click's step leaves the picture as it was before extracting, Redo puts
    // all eleven points back.
    form().editUndo->trigger();
    ASSERT_EQ(st().pointCount, 11);
    form().editUndo->trigger();
    EXPECT_EQ(st().pointCount, 0);
    EXPECT_EQ(picture().image(), bytesBefore);
    form().editRedo->trigger();
    EXPECT_EQ(st().pointCount, 11);
}

// Step X on a linear axis; a range that is not a number ends at the error
// report and adds nothing.
TEST_F(ExtractCurveTest, ExtractsByStepAndRefusesBadRanges) {
    openChart(writeChart(QStringLiteral("line.bmp"), lineChart()));
    calibrateByClicks();
    form().toolsExtractCurve->trigger();
    TExtractCurveForm& extract = form().extractCurveForm();
    click(200, 160);
    extract.StepXButton->setChecked(true);
    extract.StepXEdit->setText(QStringLiteral("2.5"));
    QTest::mouseClick(extract.ExtractButton, Qt::LeftButton);
    ASSERT_EQ(st().pointCount, 5);
    EXPECT_EQ(row(2)[0], QStringLiteral("2.5"));

    extract.FromXEdit->setText(QStringLiteral("abc"));
    QTest::mouseClick(extract.ExtractButton, Qt::LeftButton);
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList({QStringLiteral("'abc' is not a valid floating point value")}));
    EXPECT_EQ(st().pointCount, 5);
}

// Markers: a click on one scatter marker and Extract capture every marker
// of its shape and colour, in the order of X, as one step; a triangle of
// the same colour is left alone.
TEST_F(ExtractCurveTest, CapturesTheMarkersOfTheClickedKindInTheOrderOfX) {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QColor blue(31, 119, 180);
    const auto at = [](double x, double y) { return QPointF(50 + 30 * x + 0.5, 250 - 2 * y + 0.5); };
    const std::vector<QPointF> data = {{6, 80}, {1, 20}, {4, 35}, {8, 60}, {3, 50}};
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(blue, 1.0));
        painter.setBrush(blue);
        for (const QPointF& p : data) {
            painter.drawEllipse(at(p.x(), p.y()), 4.0, 4.0);
        }
        const QPointF t = at(5, 10);
        painter.drawPolygon(QPolygonF({t + QPointF(0, -6), t + QPointF(5, 3), t + QPointF(-5, 3)}));
    }
    openChart(writeChart(QStringLiteral("scatter.bmp"), image));
    calibrateByClicks();
    form().toolsExtractCurve->trigger();
    TExtractCurveForm& extract = form().extractCurveForm();
    EXPECT_TRUE(extract.LineButton->isChecked());
    extract.MarkersButton->setChecked(true);
    EXPECT_FALSE(extract.PointsEdit->isEnabled());
    click(50 + 30 * 6, 250 - 2 * 80);
    QTest::mouseClick(extract.ExtractButton, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(extract.ResultLabel->text(), QStringLiteral("5 markers found"));
    ASSERT_EQ(st().pointCount, 5);
    const std::vector<QPointF> sorted = {{1, 20}, {3, 50}, {4, 35}, {6, 80}, {8, 60}};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(textToReal(row(n)[0]), sorted[std::size_t(n - 1)].x(), 0.01);
        EXPECT_NEAR(textToReal(row(n)[1]), sorted[std::size_t(n - 1)].y(), 0.05);
    }
    form().editUndo->trigger();
    EXPECT_EQ(st().pointCount, 0);
}

}  // namespace
