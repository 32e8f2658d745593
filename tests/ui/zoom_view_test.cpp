#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/shell_widgets.h"
#include "calibration/calibrate_form.h"
#include "platform/grid_view.h"
#include "support/work_fixture.h"
#include "workspace/image_view.h"
#include "workspace/zoom_form.h"

namespace {

// The picture view zoomed, driven on screen pixels of Image1.
class ZoomViewTest : public WorkTest {
protected:
    ImageView& image() { return *form().Image1; }
    double zoom() { return image().mapping().zoom(); }
    QString panel(int i) { return form().StatusBar1->panelText(i); }

    // Zoom In or Out from Actual Size until the view shows `target`.
    void zoomTo(double target) {
        form().viewActualSize->trigger();
        QAction* step = target >= 1.0 ? form().viewZoomIn : form().viewZoomOut;
        for (int i = 0; i < 10 && zoom() != target; ++i) {
            step->trigger();
        }
        ASSERT_EQ(zoom(), target);
    }

    // A move onto screen pixel `s`, a little inside it; sent directly, as
    // QTest::mouseMove skips a move to where the pointer already is.
    void moveOnScreen(QPoint s) {
        const QPointF local(s.x() + 0.25, s.y() + 0.75);
        QMouseEvent move(QEvent::MouseMove, local, image().mapToGlobal(local), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&image(), &move);
    }
    // QTest takes (0, 0) for the widget's centre: the press is sent directly.
    void clickOnScreen(QPoint s, Qt::MouseButton button = Qt::LeftButton) {
        moveOnScreen(s);
        const QPointF local(s.x() + 0.25, s.y() + 0.75);
        QMouseEvent press(QEvent::MouseButtonPress, local, image().mapToGlobal(local), button,
                          button, Qt::NoModifier);
        QApplication::sendEvent(&image(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, image().mapToGlobal(local), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&image(), &release);
        // The window system's answers (a dialog activated) arrive.
        QCoreApplication::processEvents();
    }

    // A calibration in which data values are picture positions.
    void calibrateAsPixels() {
        form().toolsCalibrate->trigger();
        const char* rows[3][4] = {
            {"0", "0", "0", "0"}, {"100", "0", "100", "0"}, {"0", "100", "0", "100"}};
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 4; ++c) {
                calTable().SetCells(c, r, QString::fromLatin1(rows[r - 1][c - 1]));
            }
        }
        QTest::mouseClick(dialog().CalibrateButton, Qt::LeftButton);
        ASSERT_TRUE(session().getBool(QStringLiteral("calibrated")));
        ASSERT_FALSE(dialog().isVisible());
    }

    QColor shownAt(QPoint s) {
        return image().grab(QRect(s, QSize(1, 1))).toImage().pixelColor(0, 0);
    }
};

TEST_F(ZoomViewTest, EveryZoomMapsAScreenPixelToThePositionAtItsCentre) {
    putPicture(chartImage());
    calibrateAsPixels();
    struct Case {
        double zoom;
        int s;             // screen pixel from the picture's left and top edges
        const char* text;  // the pixel panels
        const char* data;  // the captured value, the position itself
        int pixel;         // the marker's pixel
    };
    const Case cases[] = {
        {1.0, 12, "12", "12", 12},
        {2.0, 0, "-0.25", "-0.25", 0},
        {2.0, 5, "2.25", "2.25", 2},
        {2.0, 6, "2.75", "2.75", 3},
        {4.0, 9, "1.88", "1.875", 2},
        {4.0, 10, "2.13", "2.125", 2},
        {32.0, 100, "2.64", "2.64063", 3},
        // Zoomed out a screen pixel's centre lies on the border of two
        // picture pixels; it stands for the left or upper one.
        {0.5, 3, "6", "6", 6},
        {0.125, 2, "19", "19", 19},
        {0.125, 0, "3", "3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        SCOPED_TRACE(c.s);
        zoomTo(c.zoom);
        clickOnScreen(QPoint(c.s, c.s));
        EXPECT_EQ(panel(0), QStringLiteral("X Pixel: ") + QString::fromLatin1(c.text));
        EXPECT_EQ(panel(1), QStringLiteral("Y Pixel: ") + QString::fromLatin1(c.text));
        const int n = st().pointCount;
        ASSERT_GE(n, 1);
        EXPECT_EQ(row(n), QStringList({QString::fromLatin1(c.data), QString::fromLatin1(c.data)}));
        EXPECT_EQ(st().pointPixels[std::size_t(n)], (TPoint{c.pixel, c.pixel}));
    }
}

TEST_F(ZoomViewTest, TheViewShowsThePixelItsMappingNames) {
    putPicture(chartImage());
    for (const double z : {0.125, 0.5, 2.0, 4.0, 32.0}) {
        SCOPED_TRACE(z);
        zoomTo(z);
        EXPECT_EQ(image().size(), QSize(int(std::ceil(400 * z)), int(std::ceil(300 * z))));
        for (const QPoint s : {QPoint(0, 0), QPoint(7, 3), QPoint(45, 33), QPoint(29, 17)}) {
            const PicturePoint p = image().mapping().pointAt(s.x(), s.y());
            EXPECT_EQ(fromQColor(shownAt(s)), picture().Pixel(p.pixelX(), p.pixelY()))
                << s.x() << "," << s.y();
        }
    }
}

// At every zoom, every screen pixel shows the picture pixel that holds its
// centre, markers included, at whole and fractional zooms alike: painted
// into a pixmap, straight into an image at an offset (as into the window),
// and into an image through a clip of two rectangles.
TEST_F(ZoomViewTest, EveryScreenPixelShowsThePixelHoldingItsCentre) {
    putPicture(chartImage());
    calibrateAsPixels();
    // Three markers, their labels over one another.
    for (const QPoint at : {QPoint(20, 15), QPoint(27, 21), QPoint(8, 30)}) {
        clickOnScreen(at);
    }
    ASSERT_EQ(st().pointCount, 3);
    // The selected row's ring is drawn at screen size, over the picture.
    image().setMarks({});
    // Grabbed whole at 1:1, through Qt's own drawing of the picture; a
    // small part at 1:1 is written row by row, as zoomed in.
    const QImage actual = image().grab(QRect(0, 0, 200, 100)).toImage().copy(0, 0, 60, 45);
    for (const double z : {1.0, 1.25, 2.0, 2.5, 3.0, 4.0, 32.0, 0.5, 0.7}) {
        SCOPED_TRACE(z);
        form().zoomAbout(z, QPointF(0, 0));
        ASSERT_EQ(zoom(), z);
        const ViewMapping& mapping = image().mapping();
        // Above the hint that sits in the middle of the viewport.
        const QRect region(QPoint(0, 0), QSize(std::min(400, int(60 * z)), std::min(150, int(45 * z))));
        const QPoint offset(3, 5);
        QImage direct(region.size() + QSize(offset.x(), offset.y()), QImage::Format_RGB32);
        direct.fill(Qt::black);
        image().render(&direct, offset, region, QWidget::DrawChildren);
        const QRegion twoParts =
            QRegion(region.adjusted(0, 0, -region.width() / 2, 0)) | QRegion(region.adjusted(region.width() / 2 + 1, 0, 0, 0));
        QImage clipped(region.size(), QImage::Format_RGB32);
        clipped.fill(Qt::black);
        image().render(&clipped, QPoint(0, 0), twoParts, QWidget::DrawChildren);
        const struct {
            const char* how;
            QImage shown;
            QPoint at;
            QRegion inside;
        } paints[] = {{"pixmap", image().grab(region).toImage(), QPoint(0, 0), region},
                      {"image at an offset", direct, offset, region},
                      {"image through two clips", clipped, QPoint(0, 0), twoParts}};
        for (const auto& paint : paints) {
            SCOPED_TRACE(paint.how);
            int wrong = 0;
            for (int y = 0; y < region.height(); ++y) {
                for (int x = 0; x < region.width(); ++x) {
                    const int px = holdingPixel(mapping.toPicture(x));
                    const int py = holdingPixel(mapping.toPicture(y));
                    const QRgb expected = paint.inside.contains(QPoint(x, y)) ? actual.pixel(px, py) : qRgb(0, 0, 0);
                    if (px < actual.width() && py < actual.height() &&
                        paint.shown.pixel(x + paint.at.x(), y + paint.at.y()) != expected && ++wrong <= 3) {
                        ADD_FAILURE() << "screen " << x << "," << y << " does not show pixel " << px << "," << py;
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Zoomed in, a capture, its Undo and Redo paint only the pixels their
// marker writes; what the window then holds on the screen is what painting
// the whole view afresh gives, markers over one another included.
TEST_F(ZoomViewTest, ZoomedInAMarkersPaintLeavesTheScreenAsAFreshPaintWould) {
    putPicture(chartImage());
    calibrateAsPixels();
    image().setMarks({});
    for (const double z : {8.0, 32.0}) {
        SCOPED_TRACE(z);
        form().zoomAbout(z, QPointF(0, 0));
        QCoreApplication::processEvents();
        const QRect region(QPoint(0, 0),
                           QSize(std::min(400, int(40 * z)), std::min(300, int(35 * z))));
        // The window's own pixels, as the last paints left them.
        const auto onScreen = [&] {
            QCoreApplication::processEvents();
            const QPoint at = image().mapTo(image().window(), region.topLeft());
            return image()
                .screen()
                ->grabWindow(image().window()->winId(), at.x(), at.y(), region.width(),
                             region.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        const auto fresh = [&] {
            return image().grab(region).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const ViewMapping& mapping = image().mapping();
        const auto screenOf = [&](QPoint p) {
            return mapping.screenRectOf(QRect(p, QSize(1, 1))).center().toPoint();
        };
        // The second marker's cross crosses the first one's label.
        clickOnScreen(screenOf(QPoint(6, 5)));
        EXPECT_TRUE(onScreen() == fresh()) << "a capture";
        clickOnScreen(screenOf(QPoint(10, 8)));
        EXPECT_TRUE(onScreen() == fresh()) << "a capture over another marker";
        form().editUndo->trigger();
        EXPECT_TRUE(onScreen() == fresh()) << "an undo";
        form().editRedo->trigger();
        EXPECT_TRUE(onScreen() == fresh()) << "a redo";
        form().editUndo->trigger();
        form().editUndo->trigger();
        EXPECT_TRUE(onScreen() == fresh()) << "both taken back";
        ASSERT_EQ(st().pointCount, 0);
    }
}

// A selected row's ring looks as an antialiased 2-pixel orange circle drawn
// over the picture there would, at whole and fractional zooms, however its
// centre falls within a screen pixel.
TEST_F(ZoomViewTest, TheSelectedRowsRingIsTheCircleDrawnOverThePicture) {
    putPicture(chartImage());
    const QPoint marked(30, 20);
    for (const double z : {1.0, 2.0, 2.5, 1.3, 0.7}) {
        SCOPED_TRACE(z);
        form().zoomAbout(z, QPointF(0, 0));
        ASSERT_EQ(zoom(), z);
        const QRect region(0, 0, 120, 90);
        const auto render = [&] {
            QImage shown(region.size(), QImage::Format_RGB32);
            shown.fill(Qt::black);
            image().render(&shown, QPoint(0, 0), region, QWidget::DrawChildren);
            return shown;
        };
        image().setMarks({});
        QImage want = render();
        {
            QPainter painter(&want);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(QColor(255, 140, 0), 2.0));
            painter.drawEllipse(image().markRect(marked).adjusted(2, 2, -2, -2));
        }
        image().setMarks({marked});
        const QImage shown = render();
        int wrong = 0;
        for (int y = 0; y < region.height(); ++y) {
            for (int x = 0; x < region.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = want.pixel(x, y);
                const int off = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b))});
                if (off > 2 && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is off by " << off;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        image().setMarks({});
    }
}

// Zoomed out by a factor whose edge falls inside a screen pixel, the pixel
// the picture does not reach to its centre shows the window's background,
// painted into the window as it is on screen.
TEST_F(ZoomViewTest, APictureEdgeInsideAScreenPixelLeavesItTheBackground) {
    putPicture(chartImage(403, 303));
    // 403 x 0.8 = 322.4: the picture does not reach the centre of screen
    // pixel 322; 303 x 0.8 = 242.4. At 0.512, 206.3 and 155.1.
    for (const double z : {0.8, 0.512}) {
        SCOPED_TRACE(z);
        form().zoomAbout(z, QPointF(0, 0));
        ASSERT_EQ(zoom(), z);
        const QRectF edge = image().mapping().screenRectOf(QRect(0, 0, 403, 303));
        ASSERT_LT(std::ceil(edge.right() - 0.5), image().width());
        const QPoint last(int(std::ceil(edge.right() - 0.5)) - 1, int(std::ceil(edge.bottom() - 0.5)) - 1);
        QImage shown(image().size() + QSize(4, 4), QImage::Format_RGB32);
        shown.fill(qRgb(1, 2, 3));
        image().render(&shown, QPoint(0, 0), QRegion(QRect(QPoint(0, 0), image().size())),
                       QWidget::DrawChildren);
        const QRgb background = image().palette().window().color().rgb();
        for (int y = 0; y < image().height(); ++y) {
            EXPECT_NE(shown.pixel(last.x(), y), qRgb(1, 2, 3)) << y;
            if (last.x() + 1 < image().width()) {
                EXPECT_EQ(shown.pixel(last.x() + 1, y), background) << y;
            }
        }
        for (int x = 0; x < image().width(); ++x) {
            if (last.y() + 1 < image().height()) {
                EXPECT_EQ(shown.pixel(x, last.y() + 1), background) << x;
            }
        }
    }
}

TEST_F(ZoomViewTest, TheZoomCommandsDoubleHalveAndStopAtTheirLimits) {
    putPicture(chartImage());
    EXPECT_EQ(form().viewZoomIn->shortcuts(),
              QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl++")),
                                   QKeySequence(QStringLiteral("Ctrl+="))}));
    EXPECT_EQ(form().viewZoomOut->shortcut(), QKeySequence(QStringLiteral("Ctrl+-")));
    EXPECT_EQ(form().viewActualSize->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));
    QStringList items;
    for (QAction* a : form().View1->actions()) {
        items << a->text();
    }
    EXPECT_EQ(items,
              QStringList({QStringLiteral("Zoom &In"), QStringLiteral("Zoom &Out"),
                           QStringLiteral("&Actual Size"), QStringLiteral("&Fit to Window")}));

    for (const double expected : {2.0, 4.0, 8.0, 16.0, 32.0, 32.0}) {
        form().viewZoomIn->trigger();
        EXPECT_EQ(zoom(), expected);
    }
    EXPECT_EQ(image().size(), QSize(12800, 9600));
    form().viewActualSize->trigger();
    EXPECT_EQ(image().size(), QSize(400, 300));
    for (const double expected : {0.5, 0.25, 0.125, 0.125}) {
        form().viewZoomOut->trigger();
        EXPECT_EQ(zoom(), expected);
    }

    // The commands keep the middle of the part of the picture in sight.
    form().viewActualSize->trigger();
    putPicture(chartImage(2400, 1800));
    QScrollBar* h = form().ScrollBox1->horizontalScrollBar();
    QScrollBar* v = form().ScrollBox1->verticalScrollBar();
    h->setValue(700);
    v->setValue(500);
    const QWidget* viewport = form().ScrollBox1->viewport();
    auto middle = [&] {
        const QPoint local = image().mapFrom(viewport, viewport->rect().center());
        return QPointF(local.x() / zoom(), local.y() / zoom());
    };
    const QPointF before = middle();
    form().viewZoomIn->trigger();
    EXPECT_NEAR(middle().x(), before.x(), 1.0);
    EXPECT_NEAR(middle().y(), before.y(), 1.0);
    putPicture(chartImage());

    form().viewFitToWindow->trigger();
    const QSize room = form().ScrollBox1->maximumViewportSize();
    EXPECT_LE(image().width(), room.width());
    EXPECT_LE(image().height(), room.height());
    EXPECT_TRUE(image().width() >= room.width() - 1 || image().height() >= room.height() - 1);

    // Every picture opens at Actual Size.
    form().viewZoomIn->trigger();
    openChart(writeChart(QStringLiteral("next.bmp")));
    EXPECT_EQ(zoom(), 1.0);
    EXPECT_EQ(image().size(), QSize(400, 300));
}

TEST_F(ZoomViewTest, CtrlWheelZoomsAboutThePointerAndThePlainWheelScrolls) {
    putPicture(chartImage(1200, 900));
    zoomTo(2.0);
    QScrollBar* h = form().ScrollBox1->horizontalScrollBar();
    QScrollBar* v = form().ScrollBox1->verticalScrollBar();
    h->setValue(300);
    v->setValue(200);
    QWidget* viewport = form().ScrollBox1->viewport();
    const QPointF at(150.0, 120.0);  // in the viewport
    auto pictureUnder = [&] {
        const QPointF local = image().mapFrom(viewport, at.toPoint());
        return QPointF(local.x() / zoom(), local.y() / zoom());
    };
    const QPointF before = pictureUnder();

    auto wheel = [&](Qt::KeyboardModifiers modifiers, int delta) {
        const QPointF local = image().mapFrom(viewport, at.toPoint());
        QWheelEvent event(local, image().mapToGlobal(local), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&image(), &event);
        return event.isAccepted();
    };
    wheel(Qt::ControlModifier, 120);
    EXPECT_DOUBLE_EQ(zoom(), 2.5);
    const QPointF after = pictureUnder();
    EXPECT_NEAR(after.x(), before.x(), 1.0 / zoom());
    EXPECT_NEAR(after.y(), before.y(), 1.0 / zoom());
    wheel(Qt::ControlModifier, -120);
    EXPECT_EQ(zoom(), 2.0);

    // The plain wheel is left to the scroll area.
    EXPECT_FALSE(wheel(Qt::NoModifier, -120));
    EXPECT_EQ(zoom(), 2.0);
}

TEST_F(ZoomViewTest, CalibrationClicksAtFractionalPixelsRoundTripIntoACapture) {
    putPicture(chartImage());
    const QImage clean = pixels();
    zoomTo(4.0);
    form().toolsCalibrate->trigger();
    // Screen pixel 4k + 1 is picture position k - 0.125.
    clickOnScreen(QPoint(201, 1001));
    type(QStringLiteral("0"));
    type(QStringLiteral("0"));
    clickOnScreen(QPoint(1401, 1001));
    EXPECT_EQ(calTable().Cells(1, 2), QStringLiteral("349.875"));
    EXPECT_EQ(calTable().Cells(2, 2), QStringLiteral("249.875"));
    // A right click takes the fractional point back exactly, and it comes
    // again.
    clickOnScreen(QPoint(1401, 1001), Qt::RightButton);
    EXPECT_EQ(st().calclickNo, 1);
    EXPECT_EQ(calTable().Cells(1, 2), QString());
    EXPECT_EQ(pixels().copy(330, 230, 40, 40), clean.copy(330, 230, 40, 40));
    clickOnScreen(QPoint(1401, 1001));
    type(QStringLiteral("10"));
    type(QStringLiteral("0"));
    clickOnScreen(QPoint(201, 201));
    type(QStringLiteral("0"));
    type(QStringLiteral("100"));
    EXPECT_EQ(calTable().Cells(1, 1), QStringLiteral("49.875"));
    EXPECT_EQ(calTable().Cells(2, 3), QStringLiteral("49.875"));
    QTest::mouseClick(dialog().CalibrateButton, Qt::LeftButton);
    ASSERT_TRUE(session().getBool(QStringLiteral("calibrated")))
        << dialogs->messageTexts().join(u'|').toStdString();

    // The reference point itself captures as its data values; a point a
    // quarter pixel off it as its exact position.
    clickOnScreen(QPoint(201, 1001));
    EXPECT_EQ(row(1), QStringList({QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(st().pointPixels[1], (TPoint{50, 250}));
    clickOnScreen(QPoint(602, 601));
    EXPECT_EQ(row(2), QStringList({QStringLiteral("3.34167"), QStringLiteral("50")}));
    EXPECT_EQ(st().pointPixels[2], (TPoint{150, 150}));

    // The markers of fractional reference points go off and on by the table.
    clickOnScreen(QPoint(602, 601), Qt::RightButton);
    clickOnScreen(QPoint(201, 1001), Qt::RightButton);
    form().viewCalPointsAction->trigger();
    EXPECT_EQ(pixels(), clean);
    form().viewCalPointsAction->trigger();
    EXPECT_NE(pixels(), clean);
}

TEST_F(ZoomViewTest, TheKeysMoveThePointerPressAndKeepItInSight) {
    putPicture(chartImage());
    calibrateAsPixels();
    zoomTo(4.0);
    EXPECT_EQ(image().focusPolicy(), Qt::StrongFocus);
    image().setFocus();
    moveOnScreen(QPoint(201, 201));
    EXPECT_EQ(panel(0), QStringLiteral("X Pixel: 49.88"));

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* x;
        const char* y;
    };
    // One screen pixel is a quarter of a picture pixel; Shift moves ten.
    const Key keys[] = {
        {Qt::Key_Right, Qt::NoModifier, "50.13", "49.88"},
        {Qt::Key_Down, Qt::NoModifier, "50.13", "50.13"},
        {Qt::Key_Down, Qt::ShiftModifier, "50.13", "52.63"},
        {Qt::Key_Left, Qt::ShiftModifier, "47.63", "52.63"},
        {Qt::Key_Up, Qt::NoModifier, "47.63", "52.38"},
    };
    for (const Key& k : keys) {
        QTest::keyClick(&image(), k.key, k.modifiers);
        EXPECT_EQ(panel(0), QStringLiteral("X Pixel: ") + QString::fromLatin1(k.x));
        EXPECT_EQ(panel(1), QStringLiteral("Y Pixel: ") + QString::fromLatin1(k.y));
    }
    EXPECT_EQ(image().pointerPixel(), QPoint(192, 211));

    // Space and Return capture at the pointer, Backspace takes back.
    QTest::keyClick(&image(), Qt::Key_Space);
    EXPECT_EQ(row(1), QStringList({QStringLiteral("47.625"), QStringLiteral("52.375")}));
    QTest::keyClick(&image(), Qt::Key_Right);
    QTest::keyClick(&image(), Qt::Key_Return);
    EXPECT_EQ(row(2), QStringList({QStringLiteral("47.875"), QStringLiteral("52.375")}));
    QTest::keyClick(&image(), Qt::Key_Backspace);
    EXPECT_EQ(st().pointCount, 1);

    // The view scrolls to keep the pointer visible.
    QWidget* viewport = form().ScrollBox1->viewport();
    image().movePointerTo(image().mapFrom(viewport, QPoint(viewport->width() - 2, 5)));
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(&image(), Qt::Key_Right, Qt::ShiftModifier);
    }
    EXPECT_GT(form().ScrollBox1->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(viewport->rect().contains(image().mapTo(viewport, image().pointerPixel())));
    // The pointer stays on the picture, and the view follows it back.
    image().movePointerTo(QPoint(5, 25));
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&image(), Qt::Key_Up, Qt::ShiftModifier);
    }
    EXPECT_EQ(image().pointerPixel(), QPoint(5, 0));
    EXPECT_EQ(panel(1), QStringLiteral("Y Pixel: -0.38"));
    EXPECT_EQ(form().ScrollBox1->verticalScrollBar()->value(), 0);
}

// The magnifier's pixels reach the window the same whether they are copied
// straight into a 32-bit image (with or without an alpha channel, at an
// offset) or drawn through a clip of two parts.
TEST_F(ZoomViewTest, TheMagnifierPaintsTheSameIntoEveryKindOfTarget) {
    putPicture(chartImage());
    TZoomForm& magnifier = *windows.ZoomForm;
    magnifier.resize(120, 90);
    QCoreApplication::processEvents();
    moveOnScreen(QPoint(60, 40));
    QWidget* surface = magnifier.drawingSurface();
    const QImage expected = magnifier.surface().image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), QSize(120, 90));
    const QRect all(QPoint(0, 0), surface->size());
    const QRegion twoParts = QRegion(all.adjusted(0, 0, -70, 0)) | QRegion(all.adjusted(60, 0, 0, 0));
    const struct {
        const char* how;
        QImage::Format format;
        QPoint at;
        QRegion inside;
    } paints[] = {{"pixmap", QImage::Format_RGB32, QPoint(0, 0), all},
                  {"opaque image at an offset", QImage::Format_RGB32, QPoint(3, 5), all},
                  {"image with alpha", QImage::Format_ARGB32_Premultiplied, QPoint(0, 0), all},
                  {"image through two clips", QImage::Format_RGB32, QPoint(0, 0), twoParts}};
    for (const auto& paint : paints) {
        SCOPED_TRACE(paint.how);
        QImage shown(all.size() + QSize(paint.at.x(), paint.at.y()), paint.format);
        shown.fill(qRgb(1, 2, 3));
        if (std::strcmp(paint.how, "pixmap") == 0) {
            shown = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
        } else {
            surface->render(&shown, paint.at, paint.inside, QWidget::DrawChildren);
        }
        int wrong = 0;
        for (int y = 0; y < all.height(); ++y) {
            for (int x = 0; x < all.width(); ++x) {
                const QRgb want = paint.inside.contains(QPoint(x, y)) ? expected.pixel(x, y) : qRgb(1, 2, 3);
                if (shown.pixel(x + paint.at.x(), y + paint.at.y()) != want && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(ZoomViewTest, ALeftClickInTheMagnifierCapturesAtTheMagnifiedPosition) {
    putPicture(chartImage());
    calibrateAsPixels();
    TZoomForm& magnifier = *windows.ZoomForm;
    magnifier.resize(200, 200);
    QCoreApplication::processEvents();
    ASSERT_EQ(magnifier.ClientWidth(), 200);
    QWidget* surface = magnifier.drawingSurface();
    ASSERT_EQ(surface->size(), QSize(200, 200));
    // At 2X the magnifier shows 100 x 100 pixels around (121, 81): each of
    // its pixels is half a picture pixel.
    moveOnScreen(QPoint(120, 80));
    struct Case {
        QPoint at;
        const char* x;
        const char* y;
        TPoint pixel;
    };
    const Case cases[] = {
        {{100, 100}, "120.75", "80.75", {121, 81}},
        {{101, 99}, "121.25", "80.25", {121, 80}},
        {{0, 199}, "70.75", "130.25", {71, 130}},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, c.at);
        const int n = st().pointCount;
        ASSERT_GE(n, 1);
        EXPECT_EQ(row(n), QStringList({QString::fromLatin1(c.x), QString::fromLatin1(c.y)}));
        EXPECT_EQ(st().pointPixels[std::size_t(n)], c.pixel);
    }
    // The right button keeps its menu and captures nothing; the blank beyond
    // the picture's edge captures nothing either.
    const int n = st().pointCount;
    moveOnScreen(QPoint(2, 2));
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(st().pointCount, n);
    QTest::mousePress(surface, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(surface, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(st().pointCount, n);
    // While the calibration dialog is open the click places a reference
    // point there.
    form().toolsCalibrate->trigger();
    form().calibrationSession.resetButtonClick();
    moveOnScreen(QPoint(120, 80));
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(calTable().Cells(1, 1), QStringLiteral("120.75"));
}

TEST_F(ZoomViewTest, SecondaryWindowsStayOutOfTheWayAndWhereTheUserPutsThem) {
    TZoomForm& magnifier = *windows.ZoomForm;
    const QPoint placed = magnifier.frameGeometry().topLeft();
    // Moved by the user, the magnifier stays there as the window changes.
    magnifier.move(placed - QPoint(300, 0));
    form().resize(form().width() - 50, form().height());
    form().placeSecondaryWindows();
    EXPECT_EQ(magnifier.frameGeometry().topLeft(), placed - QPoint(300, 0));

    form().toolsCalibrate->trigger();
    const QPoint opened = dialog().frameGeometry().topLeft();
    dialog().move(opened - QPoint(100, 100));
    dialog().hide();
    form().toolsCalibrate->trigger();
    EXPECT_EQ(dialog().frameGeometry().topLeft(), opened - QPoint(100, 100));
}

TEST_F(ZoomViewTest, WindowsAnnounceTheirTitlesAndTheSurfaceItsName) {
    QAccessibleInterface* zoomWindow = QAccessible::queryAccessibleInterface(windows.ZoomForm);
    ASSERT_NE(zoomWindow, nullptr);
    EXPECT_EQ(zoomWindow->text(QAccessible::Name), QStringLiteral("Zoom 2X"));
    EXPECT_EQ(zoomWindow->role(), QAccessible::Window);
    form().Mag8X->trigger();
    EXPECT_EQ(zoomWindow->text(QAccessible::Name), QStringLiteral("Zoom 8X"));
    QAccessibleInterface* surface =
        QAccessible::queryAccessibleInterface(windows.ZoomForm->drawingSurface());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->text(QAccessible::Name), QStringLiteral("ZoomSurface"));
    QAccessibleInterface* dialogWindow = QAccessible::queryAccessibleInterface(&dialog());
    ASSERT_NE(dialogWindow, nullptr);
    EXPECT_EQ(dialogWindow->text(QAccessible::Name), QStringLiteral("Calibrate Plot"));
}

}  // namespace

namespace {

// A picture opens whole: fitted when larger than the area, at Actual Size
// and in the middle of the area otherwise; Fit to Window is Ctrl+9 and a
// tool bar button.
TEST_F(ZoomViewTest, APictureOpensWholeAndASmallOneSitsInTheMiddle) {
    EXPECT_EQ(form().viewFitToWindow->shortcut(), QKeySequence(QStringLiteral("Ctrl+9")));
    ASSERT_NE(form().FitToolButton, nullptr);

    const QSize area = form().ScrollBox1->maximumViewportSize();
    const QString big = folder.file(QStringLiteral("big.bmp"));
    Bitmap::fromImage(chartImage().scaled(area.width() * 3, area.height() * 2)).SaveToFile(big);
    form().images.FileOpen1Accept(big);
    QCoreApplication::processEvents();
    EXPECT_LT(zoom(), 1.0);
    const QRect shown = QRect(image().mapTo(form().ScrollBox1->viewport(), QPoint(0, 0)),
                              image().size());
    EXPECT_TRUE(form().ScrollBox1->viewport()->rect().contains(shown)) << shown.width();

    const QString small = folder.file(QStringLiteral("small.bmp"));
    Bitmap::fromImage(chartImage()).SaveToFile(small);
    form().images.FileOpen1Accept(small);
    QCoreApplication::processEvents();
    EXPECT_EQ(zoom(), 1.0);
    const QPoint at = image().mapTo(form().ScrollBox1->viewport(), QPoint(0, 0));
    EXPECT_NEAR(at.x(), (form().ScrollBox1->viewport()->width() - 400) / 2.0, 1.0);
    EXPECT_NEAR(at.y(), (form().ScrollBox1->viewport()->height() - 300) / 2.0, 1.0);

    // The tool bar's button fits the picture too.
    form().viewZoomIn->trigger();
    form().viewZoomIn->trigger();
    QTest::mouseClick(form().FitToolButton, Qt::LeftButton);
    EXPECT_LE(image().width(), form().ScrollBox1->viewport()->width());
    EXPECT_LE(image().height(), form().ScrollBox1->viewport()->height());
}

// Ctrl+wheel keeps the spot under the pointer wherever the scroll bars
// allow, from a small centred picture and from a fitted large one; Shift
// and the wheel scroll sideways.
TEST_F(ZoomViewTest, TheWheelZoomsAboutTheSpotUnderThePointer) {
    QWidget* viewport = form().ScrollBox1->viewport();
    const auto wheel = [&](QPointF at, int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF local = image().mapFrom(viewport, at.toPoint());
        QWheelEvent event(local, image().mapToGlobal(local), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&image(), &event);
        QCoreApplication::processEvents();
    };
    // The picture position under viewport point `at`.
    const auto under = [&](QPointF at) {
        const QPointF local = at - QPointF(image().mapTo(viewport, QPoint(0, 0)));
        return QPointF(image().mapping().toPicture(local.x()),
                       image().mapping().toPicture(local.y()));
    };
    // A small picture stays in the middle while it fits; once it is larger
    // than the area, the spot stays under the pointer.
    putPicture(chartImage());
    const QPointF spot(viewport->width() / 2.0 + 60, viewport->height() / 2.0 + 40);
    wheel(spot, 120, Qt::ControlModifier);
    int held = 0;
    for (int i = 0; i < 10; ++i) {
        const bool larger =
            image().width() > viewport->width() && image().height() > viewport->height();
        const QPointF before = under(spot);
        wheel(spot, 120, Qt::ControlModifier);
        if (larger) {
            EXPECT_NEAR(under(spot).x(), before.x(), 1.0) << zoom();
            EXPECT_NEAR(under(spot).y(), before.y(), 1.0) << zoom();
            ++held;
        }
    }
    EXPECT_GE(held, 3);

    QScrollBar* h = form().ScrollBox1->horizontalScrollBar();
    const int scrolled = h->value();
    wheel(spot, -120, Qt::ShiftModifier);
    EXPECT_GT(h->value(), scrolled);

    const QSize area = form().ScrollBox1->maximumViewportSize();
    putPicture(chartImage().scaled(area.width() * 4, area.height() * 4));
    form().viewFitToWindow->trigger();
    QCoreApplication::processEvents();
    const QPointF tick(viewport->width() * 0.8, viewport->height() * 0.3);
    const QPointF onTick = under(tick);
    for (int i = 0; i < 3; ++i) {
        wheel(tick, 120, Qt::ControlModifier);
        EXPECT_NEAR(under(tick).x(), onTick.x(), 2.0) << zoom();
        EXPECT_NEAR(under(tick).y(), onTick.y(), 2.0) << zoom();
    }
}

}  // namespace
