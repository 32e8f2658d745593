/*
 * Checks the state the program starts in: its working values, table, hint, status bar, windows,
 * menus, toolbar, and the icons it draws. The fixture tests read the live main window through
 * form() and the other windows through windows, and change little, so what they see is mostly what
 * construction left behind. The thread pool test also runs the event loop, because the pool's
 * limit is lifted some time after the call that sets it. The last two suites use no fixture and
 * compare icons pixel by pixel with a reference icon built on the spot.
 */
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>

#include <memory>
#include <string>

#include "app/about_box.h"
#include "app/icons.h"
#include "app/shell_widgets.h"
#include "app/startup.h"
#include "calibration/calibrate_form.h"
#include "platform/grid_view.h"
#include "support/app_fixture.h"
#include "table/column_label_dlg.h"
#include "workspace/image_view.h"
#include "workspace/zoom_form.h"

namespace {

using StartupTest = AppTest;

// Qt's thread pool does the first paint's fills on one thread, and has a
// thread per core again once the windows are up.
TEST_F(StartupTest, TheThreadPoolIsHeldToOneThreadOnlyWhileStarting) {
    // The pool is one object for the whole process, so the limit set by
    // holdThreadPoolWhileStarting() can be read back through this pointer.
    QThreadPool* pool = QThreadPool::globalInstance();
    holdThreadPoolWhileStarting();
    EXPECT_EQ(pool->maxThreadCount(), 1);
    // Five seconds beyond the holding time leave room for a slow machine. If the limit is never
    // lifted, the loop still ends and the last check fails instead of the test hanging.
    const QDeadlineTimer deadline(kStartingPoolMs + 5000);
    // On a machine with a single core the count stays at 1, so the loop runs to the deadline and
    // the final comparison with idealThreadCount() still holds.
    while (pool->maxThreadCount() == 1 && !deadline.hasExpired()) {
        // No event loop runs inside a test body, so timers on this thread fire only when events
        // are processed here. The call returns as soon as nothing is pending, and the short sleep
        // below keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    EXPECT_EQ(pool->maxThreadCount(), QThread::idealThreadCount());
}

TEST_F(StartupTest, WorkingStateHasItsStartValues) {
    const WorkingState& s = form().document.state;
    EXPECT_EQ(s.imageFileName, QStringLiteral("Untitled"));
    EXPECT_EQ(s.pointCount, 0);
    EXPECT_EQ(s.calclickNo, 0);
    EXPECT_EQ(s.markerStripOffset, 0);
    // The same factor shows in two other places that have to agree with it: the "Zoom 2X" caption
    // and the ticks on Mag2X and pop2X, both checked further down.
    EXPECT_EQ(s.magnification, 2.0);
    EXPECT_EQ(s.calMarkerColor, clRed);
    EXPECT_EQ(s.pointMarkerColor, clBlack);
    EXPECT_EQ(s.crossHairColor, clBlack);
    EXPECT_TRUE(s.zoomSourceRect.isEmpty());
}

TEST_F(StartupTest, DataTableShowsHundredNumberedEmptyRows) {
    // Cells and Alignments take the column first and the row second, so (1, 0) is the heading of
    // the X column.
    const StringGrid& g = form().DataGrid->grid();
    ASSERT_EQ(g.ColCount(), 3);
    // One heading row and a hundred data rows make 101. Both counts are asserted rather than
    // expected, because the checks below index cells up to column 2 and row 100.
    ASSERT_EQ(g.RowCount(), 101);
    EXPECT_EQ(g.Cells(0, 0), QString());
    EXPECT_EQ(g.Cells(1, 0), QStringLiteral("X"));
    EXPECT_EQ(g.Cells(2, 0), QStringLiteral("Y"));
    EXPECT_EQ(g.Alignments(1, 0), TAlignment::taCenter);
    EXPECT_EQ(g.Alignments(2, 0), TAlignment::taCenter);
    // Row 0 holds the headings, so counting starts at 1 and the number shown equals the row's own
    // index: row 1 reads "1" and row 100 reads "100".
    for (int r = 1; r <= 100; ++r) {
        EXPECT_EQ(g.Cells(0, r), QString::number(r));
        EXPECT_EQ(g.Alignments(0, r), TAlignment::taCenter);
        EXPECT_TRUE(g.Cells(1, r).isEmpty());
        EXPECT_TRUE(g.Cells(2, r).isEmpty());
    }
    EXPECT_EQ(g.minAutoColWidth(), 70);
}

// The empty window says what to do first; a picture takes the hint away.
TEST_F(StartupTest, TheEmptyPictureAreaSaysWhatToDoFirst) {
    // Asserted, since the next lines call through the pointer and a null one would end the whole
    // test run.
    ASSERT_NE(form().PictureHint, nullptr);
    EXPECT_TRUE(form().PictureHint->isVisible());
    EXPECT_EQ(form().PictureHint->text(),
              QStringLiteral("Open a chart (Ctrl+O), paste one (Ctrl+V) or drop a file here; then "
                             "Tools \u25B8 Calibrate Plot"));
    // The images are never filled, so their pixels are undefined. That does no harm here, as only
    // the hint's visibility is looked at afterwards.
    putPicture(QImage(40, 30, QImage::Format_RGB32));
    form().images.showOpenedPicture(Bitmap::fromImage(QImage(40, 30, QImage::Format_RGB32)),
                                    QStringLiteral("Clipboard"));
    EXPECT_FALSE(form().PictureHint->isVisible());
}

TEST_F(StartupTest, StatusBarAndAngleLabelsShowTheirStartTexts) {
    const StatusPanels* bar = form().StatusBar1;
    EXPECT_EQ(bar->panelText(0), QStringLiteral("X Pixel: "));
    EXPECT_EQ(bar->panelText(1), QStringLiteral("Y Pixel: "));
    EXPECT_EQ(bar->panelText(2), QStringLiteral("X Data:"));
    EXPECT_EQ(bar->panelText(3), QStringLiteral("Y Data :"));
    EXPECT_EQ(bar->panelText(4), QStringLiteral("Untitled"));
    // Only the four coordinate panels have a fixed width to check; panel 4, which holds the file
    // name, is left out.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar->panel(i)->width(), 100) << "panel " << i;
    }
    // A label keeps two texts. The caption has the Latin letters q and f, which the Symbol font
    // draws as theta and phi, while text() has the Unicode Greek letters that are shown. A change
    // to one has to keep the other in step.
    EXPECT_EQ(form().ThetaLabel->caption(), QStringLiteral("q = "));
    EXPECT_EQ(form().phiLabel->caption(), QStringLiteral("f = "));
    EXPECT_EQ(form().ThetaLabel->text(), QStringLiteral("θ = "));
    EXPECT_EQ(form().phiLabel->text(), QStringLiteral("φ = "));
}

TEST_F(StartupTest, WindowsAreCreatedWithTheirCaptionsAndVisibility) {
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Grafelto"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Grafelto"));
    EXPECT_TRUE(form().isVisible());
    // Both tool windows exist from the start and stay on top of the others, but only the zoom
    // window is shown; calibration waits for its command.
    EXPECT_FALSE(windows.CalibrateForm->isVisible());
    EXPECT_TRUE(windows.CalibrateForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(windows.CalibrateForm->windowTitle(), QStringLiteral("Calibrate Plot"));
    EXPECT_TRUE(windows.ZoomForm->isVisible());
    EXPECT_TRUE(windows.ZoomForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(windows.ZoomForm->windowTitle(), QStringLiteral("Zoom 2X"));
    // The About box and the column-label dialog are made when first asked
    // for, hidden, with their captions.
    EXPECT_TRUE(form().findChildren<TAboutBox*>().isEmpty());
    EXPECT_TRUE(form().findChildren<TcolumnLabelDlg*>().isEmpty());
    // Calling aboutBox() creates the dialog, and columnLabelDialog() does the same for its own, so
    // the two searches above have to come before these lines. Moved below, they would find the
    // dialogs and fail.
    EXPECT_FALSE(form().aboutBox().isVisible());
    EXPECT_EQ(form().aboutBox().windowTitle(), QStringLiteral("About Grafelto"));
    EXPECT_FALSE(form().columnLabelDialog().isVisible());
    EXPECT_EQ(form().columnLabelDialog().windowTitle(), QStringLiteral("Label Columns"));
    EXPECT_EQ(form().Image1->size(), QSize(481, 401));
    EXPECT_GE(form().DataGrid->width(), 220);
}

TEST_F(StartupTest, MenusShowTheirStartTicks) {
    TForm1& f = form();
    // The Mag and CHW entries have twins whose names begin with pop, and both of a pair must be
    // ticked. Magnification starts at 2X and the crosshair width at 1.
    for (QAction* ticked : {f.Linear1, f.Mag2X, f.pop2X, f.CHW1, f.popCHW1, f.ViewZoom1,
                            f.ViewCalibrationPoints, f.ViewPointMarkers}) {
        EXPECT_TRUE(ticked->isChecked()) << ticked->objectName().toStdString();
    }
    // These are the remaining choices of the same groups, so together with the loop above this
    // shows that one entry per group is ticked.
    for (QAction* unticked :
         {f.SemiLogXAxis, f.SemiLogYAxis, f.LogLog1, f.Mag4X, f.Mag8X, f.Mag16X, f.pop4X, f.pop8X,
          f.pop16X, f.CHW2, f.CHW3, f.CHW4, f.popCHW2, f.popCHW3, f.popCHW4}) {
        EXPECT_FALSE(unticked->isChecked()) << unticked->objectName().toStdString();
    }
    EXPECT_TRUE(f.Mag2X->font().bold());
}

TEST_F(StartupTest, MenuBarHoldsTheCommandTable) {
    // The texts are compared with their ampersands, so moving a menu's access key fails the test
    // just as renaming it or changing the order does.
    QStringList menus;
    for (QAction* a : form().menuBar()->actions()) {
        menus << a->text();
    }
    EXPECT_EQ(menus, QStringList({QStringLiteral("&File"), QStringLiteral("&Edit"),
                                  QStringLiteral("&View"), QStringLiteral("&Tools"),
                                  QStringLiteral("&Curves"), QStringLiteral("Options"),
                                  QStringLiteral("&Help")}));
    // Separators are written as "-", which makes their places part of the comparison along with
    // the commands.
    QStringList file;
    for (QAction* a : form().File1->actions()) {
        file << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    EXPECT_EQ(file,
              QStringList({QStringLiteral("&Open Image File"), QStringLiteral("Open &Project File"),
                           QStringLiteral("Open &Recent"),
                           QStringLiteral("-"), QStringLiteral("Save Project &As..."),
                           QStringLiteral("Save &Image As..."), QStringLiteral("&Export Data"),
                           QStringLiteral("-"), QStringLiteral("&Print Data"),
                           QStringLiteral("&Grid Print Setup"),
                           QStringLiteral("Print Selected &Rows"), QStringLiteral("-"),
                           QStringLiteral("Print Image"), QStringLiteral("Print Set&up..."),
                           QStringLiteral("-"), QStringLiteral("E&xit")}));
    EXPECT_EQ(form().FileOpen1->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    // Ctrl+P opens a project here and is not a printing shortcut, so giving it to a print command
    // would make the two clash.
    EXPECT_EQ(form().FileProjectOpen->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(form().ProjectSaveAs->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(form().editCopy->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    EXPECT_EQ(form().toolsCalibrate->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
}

TEST_F(StartupTest, ToolbarButtonsCarryIconsAndTheirTooltips) {
    // The tips are compared exactly, including the empty one of LabelToolButton and the two spaces
    // in "Export Data  To ASCII File".
    const std::pair<QToolButton*, const char*> buttons[] = {
        {form().OpenToolButton, "Open"},
        {form().OpenProjectToolButton, "Open project file."},
        {form().SaveProjectToolButton, "Save As"},
        {form().PrintToolButton, "Print Data"},
        {form().LabelToolButton, ""},
        {form().CopyToolButton, "Copy Data"},
        {form().CalibrateToolButton, "Calibrate Plot"},
        {form().ASCIIToolButton, "Export Data  To ASCII File"},
        {form().ExcelToolButton, "Export Data To Excel File"},
        {form().WordToolButton, "Export Data To Word File"},
    };
    for (const auto& [button, tip] : buttons) {
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(tip)) << button->objectName().toStdString();
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        EXPECT_EQ(button->size(), QSize(25, 23));
    }
}

TEST_F(StartupTest, ExitClosesTheMainWindowWithoutAQuestion) {
    // trigger() runs the connected handler before it returns, so the window's state can be checked
    // on the next line. With nothing changed since the start, no message may have been recorded.
    form().FileExit1->trigger();
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(dialogs->messages.empty());
}

}  // namespace

namespace {

// The toolbar's icons are drawn a size at a time, when asked for, yet give
// for every size and mode what an icon holding all their sizes gives: the
// smallest size that covers the one asked for, else the largest.
TEST(CommandIcons, DrawnWhenAskedForGiveWhatAFullSetOfSizesGives) {
    for (const CommandIcon which : {CommandIcon::OpenImage, CommandIcon::Calibrate, CommandIcon::ExportExcel,
                                    CommandIcon::Program}) {
        // The reference holds a pixmap for each of the four sizes, added in Normal mode only.
        // QIcon derives the disabled, active and selected looks from those, and the icon under
        // test has to match them too.
        QIcon full;
        for (const int s : {16, 24, 32, 48}) {
            full.addPixmap(commandIcon(which).pixmap(QSize(s, s)));
        }
        // Asked for in an order that draws the larger sizes first.
        const QIcon lazy = commandIcon(which);
        // The sizes fall between, below and above the four drawn ones. A request for 20 is served
        // from the 24 picture, 33 and 40 from 48, and 12 from 16, each scaled down; 64 gets the 48
        // picture, since QIcon does not enlarge.
        for (const int s : {40, 12, 64, 20, 16, 30, 24, 48, 33}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                SCOPED_TRACE(std::to_string(int(which)) + " at " + std::to_string(s) + ", mode " +
                             std::to_string(int(mode)));
                const QImage want = full.pixmap(QSize(s, s), mode).toImage();
                const QImage got = lazy.pixmap(QSize(s, s), mode).toImage();
                EXPECT_EQ(got.size(), want.size());
                EXPECT_TRUE(got == want);
            }
        }
        // Read after the draws above, and compared as ordered lists, so the sizes must come out as
        // 16, 24, 32, 48 even though 48 was needed first.
        EXPECT_EQ(lazy.availableSizes(), full.availableSizes());
    }
}

// The menu bar's and the tool bar's "more" buttons get their icons from
// the style only when first shown; what they then show is the platform
// style's own icon, for either direction of layout.
TEST(StartupStyleIcons, ExtensionButtonsShowThePlatformStylesIcons) {
    // The application's style has to be a proxy, because the name of the style beneath it is what
    // the reference is made from. The assertion stops the test before a null pointer is used.
    const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    // A fresh instance of the base style, made by the factory, answers without going through the
    // proxy. The factory hands over ownership, hence the unique_ptr.
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(proxy->baseStyle()->name()));
    ASSERT_NE(platform, nullptr);
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(std::to_string(int(which)) + ", direction " + std::to_string(int(direction)));
            QStyleOption option;
            // The direction travels in the option, and both styles get the same one, so a proxy
            // that ignored it would differ wherever the platform's icon depends on the layout
            // direction.
            option.direction = direction;
            const QIcon want = platform->standardIcon(which, &option);
            const QIcon got = QApplication::style()->standardIcon(which, &option);
            // Two null icons would compare equal in everything below, so the reference must be a
            // real icon for the comparison to mean anything.
            ASSERT_FALSE(want.isNull());
            EXPECT_EQ(got.availableSizes(), want.availableSizes());
            for (const int s : {8, 16, 32}) {
                EXPECT_TRUE(got.pixmap(QSize(s, s)).toImage() == want.pixmap(QSize(s, s)).toImage())
                    << s;
            }
        }
    }
}

}  // namespace
