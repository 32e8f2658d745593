// Options > Snap to Vector Paths, as a user meets it: greyed for a picture
// of pixels, ticked when an SVG opens, and a calibration click near a
// path's vertex takes the vertex.
#include <QAction>
#include <QPainter>
#include <QSvgGenerator>
#include <QTest>

#include "app/form1.h"
#include "calibration/calibrate_form.h"
#include "calibration/calibration_table.h"
#include "support/work_fixture.h"
#include "workspace/image_view.h"

namespace {

using VectorSnappingTest = WorkTest;

TEST_F(VectorSnappingTest, ClicksNearAPathTakeItsVertex) {
    QImage plain(200, 150, QImage::Format_RGB32);
    plain.fill(Qt::white);
    openChart(writeChart(QStringLiteral("plain.bmp"), plain));
    EXPECT_EQ(form().snapToPaths->text(), QStringLiteral("&Snap to Vector Paths"));
    EXPECT_FALSE(form().snapToPaths->isEnabled());

    const QString svg = folder.file(QStringLiteral("chart.svg"));
    {
        QSvgGenerator generator;
        generator.setFileName(svg);
        generator.setSize(QSize(200, 150));
        generator.setViewBox(QRect(0, 0, 200, 150));
        QPainter painter(&generator);
        painter.setPen(QPen(Qt::blue, 1.0));
        const QPointF line[] = {{20.25, 120.5}, {90.75, 40.125}, {180.5, 60.0}};
        painter.drawPolyline(line, 3);
    }
    dialogs->fillForm({QStringLiteral("72")});
    openChart(svg);
    ASSERT_TRUE(form().snapToPaths->isEnabled());
    EXPECT_TRUE(form().snapToPaths->isChecked());
    ASSERT_FALSE(form().document.vectors.paths.empty());
    const QPointF vertex = form().document.vectors.paths.front().points.at(1);

    form().toolsCalibrate->trigger();
    ASSERT_TRUE(dialog().isVisible());
    click(int(std::floor(vertex.x())) + 2, int(std::floor(vertex.y())) - 1);
    const StringGrid& table = form().document.calibrationTable;
    EXPECT_NEAR(table.Cells(CalibrationTable::kPixelXCol, 1).toDouble(), vertex.x(), 1e-3);
    EXPECT_NEAR(table.Cells(CalibrationTable::kPixelYCol, 1).toDouble(), vertex.y(), 1e-3);

    // Unticked, a click lands where it is.
    form().snapToPaths->trigger();
    EXPECT_FALSE(form().document.snapToPaths);
    click(int(std::floor(vertex.x())) + 2, int(std::floor(vertex.y())) - 1);
    EXPECT_EQ(table.Cells(CalibrationTable::kPixelXCol, 2).toDouble(), std::floor(vertex.x()) + 2);
}

}  // namespace
