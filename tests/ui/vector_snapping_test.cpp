// Options > Snap to Vector Paths, as a user meets it: greyed for a picture
// of pixels, ticked when an SVG opens, and a calibration click near a
// path's vertex takes the vertex.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPainter>
#include <QSvgGenerator>
#include <QTest>

#include "app/extract_curve_form.h"
#include "app/form1.h"
#include "calibration/calibrate_form.h"
#include "calibration/calibration_table.h"
#include "document/calibration_session.h"
#include "platform/number_text.h"
#include "support/work_fixture.h"
#include "workspace/image_view.h"

namespace {

using VectorSnappingTest = WorkTest;

// The steps build on one another: the raster chart, the SVG, a snapped click, a plain click, then
// the extraction. Table rows and menu ticks carry over from step to step, so they cannot be
// reordered freely.
TEST_F(VectorSnappingTest, ClicksNearAPathTakeItsVertex) {
    QImage plain(200, 150, QImage::Format_RGB32);
    plain.fill(Qt::white);
    openChart(writeChart(QStringLiteral("plain.bmp"), plain));
    EXPECT_EQ(form().snapToPaths->text(), QStringLiteral("&Snap to Vector Paths"));
    EXPECT_FALSE(form().snapToPaths->isEnabled());

    const QString svg = folder.file(QStringLiteral("chart.svg"));
    {
        // The inner block matters: the painter is destroyed first and finishes the drawing, then
        // the generator goes, so the file is complete before it is opened.
        QSvgGenerator generator;
        generator.setFileName(svg);
        generator.setSize(QSize(200, 150));
        generator.setViewBox(QRect(0, 0, 200, 150));
        QPainter painter(&generator);
        painter.setPen(QPen(Qt::blue, 1.0));
        // The coordinates have fractions, so a snapped position can be told from a click, which
        // falls on whole pixels.
        const QPointF line[] = {{20.25, 120.5}, {90.75, 40.125}, {180.5, 60.0}};
        painter.drawPolyline(line, 3);
    }
    // The answer is queued before the chart is opened, because the form it fills is asked for
    // during openChart().
    dialogs->fillForm({QStringLiteral("72")});
    openChart(svg);
    ASSERT_TRUE(form().snapToPaths->isEnabled());
    EXPECT_TRUE(form().snapToPaths->isChecked());
    ASSERT_FALSE(form().document.vectors.paths.empty());
    // Taken from the loaded document instead of the drawn numbers, so the test holds whatever
    // scale the loader applies.
    const QPointF vertex = form().document.vectors.paths.front().points.at(1);

    form().toolsCalibrate->trigger();
    ASSERT_TRUE(dialog().isVisible());
    // A near miss: for a vertex at (90.75, 40.125) the click goes to (92, 39), yet the table must
    // read 90.75 and 40.125.
    click(int(std::floor(vertex.x())) + 2, int(std::floor(vertex.y())) - 1);
    const StringGrid& table = form().document.calibrationTable;
    EXPECT_NEAR(table.Cells(CalibrationTable::kPixelXCol, 1).toDouble(), vertex.x(), 1e-3);
    EXPECT_NEAR(table.Cells(CalibrationTable::kPixelYCol, 1).toDouble(), vertex.y(), 1e-3);

    // Unticked, a click lands where it is.
    form().snapToPaths->trigger();
    EXPECT_FALSE(form().document.snapToPaths);
    // The same click again fills row 2, and now the whole number stays: 92 in the example, not
    // 90.75.
    click(int(std::floor(vertex.x())) + 2, int(std::floor(vertex.y())) - 1);
    EXPECT_EQ(table.Cells(CalibrationTable::kPixelXCol, 2).toDouble(), std::floor(vertex.x()) + 2);
    form().CalibrateForm->hide();

    // Extract Curve offers the path's own vertices once the pick is on it,
    // and reads them exactly.
    std::array<CalibrationSession::ReferencePoint, 3> corners{
        {{0, 0, 0, 0}, {199, 0, 199, 0}, {0, 149, 0, 149}}};
    // Each reference point pairs a position with the same numbers, such as 199, 0 with 199, 0.
    // Data values therefore equal pixel positions, and the extracted row can be compared with the
    // vertex directly. The points must be in the table before solveTable() reads it.
    form().calibrationSession.proposePoints(corners, PlotType::Linear);
    form().calibrationSession.solveTable();
    form().toolsExtractCurve->trigger();
    TExtractCurveForm& extract = form().extractCurveForm();
    ASSERT_TRUE(extract.isVisible());
    EXPECT_FALSE(extract.VerticesButton->isEnabled());
    // Halfway along the second segment, so the pick is on the path but far from any vertex.
    // Snapping is still switched off here, which shows that the vertices are offered without it.
    const QPointF middle = (vertex + form().document.vectors.paths.front().points.at(2)) / 2.0;
    click(int(std::lround(middle.x())), int(std::lround(middle.y())));
    EXPECT_TRUE(extract.VerticesButton->isEnabled());
    EXPECT_TRUE(extract.VerticesButton->isChecked());
    EXPECT_EQ(extract.VerticesButton->text(), QStringLiteral("Path &Vertices"));
    // The range from 0 to 199 spans the whole chart, so all three vertices fall inside and none is
    // skipped.
    extract.FromXEdit->setText(QStringLiteral("0"));
    extract.ToXEdit->setText(QStringLiteral("199"));
    QTest::mouseClick(extract.ExtractButton, Qt::LeftButton);
    EXPECT_EQ(extract.ResultLabel->text(), QStringLiteral("3 points extracted, 0 skipped from the vector path"));
    ASSERT_EQ(st().pointCount, 3);
    EXPECT_EQ(row(2), QStringList({formatGeneral(vertex.x(), 6), formatGeneral(vertex.y(), 6)}));
}

}  // namespace
