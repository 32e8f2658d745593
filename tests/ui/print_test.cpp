/*
 * Runs the form's print commands end to end: jobs go to PDF files in the test's working folder,
 * and the results are read back as text, document info and rendered pixels. The printer and the
 * grid's print settings are shared state that a command picks up when it runs, so a test sets them
 * first and prints afterwards. Message, file and print dialogs are scripted through the fixture's
 * dialogs object, which also records what was asked. The settings dialog runs for real, and a
 * timer works its widgets while the command waits in the modal loop.
 */
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "platform/errors.h"
#include "platform/grid_view.h"
#include "support/app_fixture.h"
#include "support/pdf_reader.h"
#include "table/grid_printer.h"
#include "table/print_preview.h"
#include "table/print_settings_dialog.h"
#include "workspace/image_view.h"

namespace {

// Lines of text with their runs of blanks made single.
QStringList lines(const QString& text) {
    QStringList out;
    // simplified() also trims both ends and turns tabs into blanks, and empty lines are dropped.
    // Tests can therefore compare table rows as single-spaced words and count the entries as
    // printed lines.
    for (QString line : text.split(u'\n')) {
        line = line.simplified();
        if (!line.isEmpty()) {
            out << line;
        }
    }
    return out;
}

class PrintTest : public AppTest {
protected:
    StringGrid& grid() { return form().DataGrid->grid(); }

    // Captured points as the capture would leave them.
    void addPoints(int count) {
        // Row 0 is the header, so the points begin at row 1. The values depend on the row number,
        // which ties a printed line to its row: for r = 3 the cells become 3.5 and -21E-3.
        for (int r = 1; r <= count; ++r) {
            grid().SetCells(1, r, QStringLiteral("%1.5").arg(r));
            grid().SetCells(2, r, QStringLiteral("-%1E-3").arg(r * 7));
        }
        // Print Data and the preview go by this count, not by which cells are filled. After
        // addPoints(100) and then addPoints(2), rows 3 to 100 still hold their texts, yet the
        // preview must show a single page.
        form().document.state.pointCount = count;
    }

    // Points the application's printer at a PDF file in the working folder.
    QString printToPdf(const QString& name) {
        // The name stays on the printer until it is changed, so later jobs write to the same file
        // again. No file is created here, which lets a test take its absence as proof that no job
        // ran.
        QString path = folder.file(name);
        form().printer().setOutputFormat(QPrinter::PdfFormat);
        form().printer().setOutputFileName(path);
        return path;
    }

    // Runs `modal` and, once its dialog is up, `act` on it.
    void whileDialogRuns(const std::function<void(PrintSettingsDialog&)>& act,
                         const std::function<void()>& modal) {
        PrintSettingsDialog* dialog = &form().printSettingsDialog();
        // A zero timer fires only once an event loop runs, here the one that `modal` enters, so
        // `act` finds the dialog up. It has to be queued first because `modal()` blocks until the
        // dialog closes. For the same reason `act` must end by closing the dialog with OK, Cancel
        // or reject(), or the test hangs.
        QTimer::singleShot(0, dialog, [dialog, act] { act(*dialog); });
        modal();
    }
};

TEST_F(PrintTest, CommandsAreWiredAndEnabled) {
    for (QAction* a : {form().filePrintData, form().filePrintigAdv, form().filePrintRows,
                       form().printImageAction, form().FilePrintSetup1}) {
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    EXPECT_TRUE(form().PrintToolButton->isEnabled());
    // The menu holds the same action object, so its enabled state cannot differ between the two
    // places.
    EXPECT_TRUE(form().GridPopupMenu->actions().contains(form().filePrintRows));
}

TEST_F(PrintTest, PrintDataPrintsHeaderAndPointsThenSelectsTheHeader) {
    addPoints(3);
    const QString path = printToPdf(QStringLiteral("data.pdf"));
    QTest::mouseClick(form().PrintToolButton, Qt::LeftButton);

    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(dialogs->printDialogs, 0);  // straight to the application's printer
    EXPECT_EQ(PdfReader::pageCount(path), 1);
    EXPECT_EQ(PdfReader::info(path).value(QStringLiteral("Title")),
              QStringLiteral("Grafelto Data"));
    EXPECT_EQ(lines(PdfReader::text(path)),
              (QStringList{QStringLiteral("X Y"), QStringLiteral("1 1.5 -7E-3"),
                           QStringLiteral("2 2.5 -14E-3"), QStringLiteral("3 3.5 -21E-3")}));

    EXPECT_EQ(grid().JobName, QStringLiteral("Grafelto Data"));
    // GridRect lists left, top, right, bottom: {1, 0, 2, 0} is columns 1 and 2 of row 0. Copying
    // right after a print thus yields the headings.
    EXPECT_EQ(grid().Selection(), (GridRect{1, 0, 2, 0}));
    grid().CopySelectionToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("X\tY"));
}

TEST_F(PrintTest, PrintDataWithoutPointsOnlyComplains) {
    const QString path = printToPdf(QStringLiteral("none.pdf"));
    // Taken beforehand because a successful Print Data moves the selection to the header row.
    // Without points the command must stop before it touches the selection, the job name or the
    // file.
    const GridRect before = grid().Selection();
    form().filePrintDataExecute();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    const auto& m = dialogs->messages.front();
    EXPECT_EQ(m.text, QStringLiteral("There is no data to print!"));
    EXPECT_EQ(m.caption, QStringLiteral("Oops"));
    EXPECT_EQ(m.buttons, MsgButtons::OK);
    EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(grid().JobName.isEmpty());
    EXPECT_EQ(grid().Selection(), before);
}

TEST_F(PrintTest, PrintRowsPrintsTheSelectionUnderTheCurrentJobName) {
    // SelectRange, used below, takes both columns and then both rows, unlike GridRect: (1, 2, 5,
    // 7) becomes {1, 5, 2, 7}.
    addPoints(8);
    // Data rows 5 to 7, before any Print Data: no header, no job name.
    grid().SelectRange(1, 2, 5, 7);
    const QString first = printToPdf(QStringLiteral("rows.pdf"));
    form().filePrintRows->trigger();
    EXPECT_EQ(lines(PdfReader::text(first)),
              (QStringList{QStringLiteral("5 5.5 -35E-3"), QStringLiteral("6 6.5 -42E-3"),
                           QStringLiteral("7 7.5 -49E-3")}));
    EXPECT_TRUE(PdfReader::info(first).value(QStringLiteral("Title")).isEmpty());
    EXPECT_EQ(grid().Selection(), (GridRect{1, 5, 2, 7}));  // left as the user made it

    // After a Print Data the job carries its name; the header prints only
    // when the settings repeat it.
    printToPdf(QStringLiteral("data.pdf"));
    form().filePrintDataExecute();
    // One cell, column 2 of row 2, is enough to print the whole row: the line expected below has
    // all three columns, so just the rows of the selection matter.
    grid().SelectRange(2, 2, 2, 2);
    form().DataGridPrintSettings.repeatFixedRows = true;
    const QString second = printToPdf(QStringLiteral("rows2.pdf"));
    form().filePrintRowsExecute();
    EXPECT_EQ(PdfReader::info(second).value(QStringLiteral("Title")),
              QStringLiteral("Grafelto Data"));
    EXPECT_EQ(lines(PdfReader::text(second)),
              (QStringList{QStringLiteral("X Y"), QStringLiteral("2 2.5 -14E-3")}));
}

TEST_F(PrintTest, ManyRowsGoOverSeveralPagesWithPageNumbers) {
    addPoints(100);
    form().DataGridPrintSettings.pageNumberPosition = PrintPosition::BottomCenter;
    const QString path = printToPdf(QStringLiteral("many.pdf"));
    form().filePrintDataExecute();
    ASSERT_EQ(PdfReader::pageCount(path), 2);
    const QStringList one = lines(PdfReader::pageText(path, 1));
    const QStringList two = lines(PdfReader::pageText(path, 2));
    EXPECT_EQ(one.front(), QStringLiteral("X Y"));
    EXPECT_EQ(one.back(), QStringLiteral("1/2"));
    EXPECT_EQ(two.back(), QStringLiteral("2/2"));
    // The page number is the last line, so the last point stands one above it; 100 * 7 gives the
    // 700.
    EXPECT_EQ(two[two.size() - 2], QStringLiteral("100 100.5 -700E-3"));
    // 101 is the header plus 100 points. The header counts once because repeatFixedRows is off by
    // default; repeated on page two, it would raise the sum by one.
    EXPECT_EQ(one.size() + two.size(), 101 + 2);  // every row once, two page numbers
}

TEST_F(PrintTest, WithoutAPrinterTheJobIsRefusedAndSetupStillHelps) {
    addPoints(2);
    // What a machine without any printer offers: PDF output with no file.
    form().printer().setOutputFormat(QPrinter::PdfFormat);
    form().printer().setOutputFileName(QString());
    try {
        // Called directly rather than through the action, so that the exception reaches the catch
        // below. The next line is reached only if the job went through.
        form().filePrintDataExecute();
        ADD_FAILURE() << "printed without a printer";
    } catch (const GrafeltoError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Print Setup")))
            << e.message().toStdString();
    }
    // Print Setup then chooses a PDF file, and the next print goes there.
    const QString path = folder.file(QStringLiteral("after.pdf"));
    // The hook and the answer must be in place before trigger(), because the setup dialog is
    // answered while the command runs. The hook holds `path` by reference, so it may run only
    // within this test. It sets just the file name; the PDF format remains from above.
    dialogs->configurePrinter = [&](QPrinter& p) { p.setOutputFileName(path); };
    dialogs->acceptPrint();
    form().FilePrintSetup1->trigger();
    EXPECT_EQ(dialogs->printerSetups, 1);
    form().filePrintDataExecute();
    EXPECT_EQ(PdfReader::pageCount(path), 1);
}

TEST_F(PrintTest, AFailedJobIsReportedAndTheNextOneWorks) {
    addPoints(1);
    // The folder does not exist, so the output file cannot be created and the job fails at its
    // start. The second job then checks that the failure left the printer usable.
    printToPdf(QStringLiteral("no/such/folder/data.pdf"));
    try {
        form().filePrintDataExecute();
        ADD_FAILURE() << "reported success";
    } catch (const GrafeltoError& e) {
        EXPECT_EQ(e.message(), kPrintStartFailed);
    }
    const QString path = printToPdf(QStringLiteral("data.pdf"));
    form().filePrintDataExecute();
    EXPECT_EQ(PdfReader::pageCount(path), 1);
}

// A picture with a red block in its top-left quarter, the way a marker sits
// on the displayed bitmap.
QImage markedPicture() {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The loops paint x 0 to 199 and y 0 to 149, exactly a quarter of the 400 x 300 picture. With
    // one corner marked, a flipped or shifted print shows up.
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) {
            image.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    return image;
}

TEST_F(PrintTest, PrintImageDoesNothingWithoutAPicture) {
    const QString path = printToPdf(QStringLiteral("image.pdf"));
    // The dialog would be accepted if it came up, so a printDialogs count of 0 shows that the
    // command looks for a picture before it asks anything.
    dialogs->acceptPrint();
    form().printImageAction->trigger();
    EXPECT_EQ(dialogs->printDialogs, 0);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PrintTest, CancellingThePrintDialogPrintsNothing) {
    putPicture(markedPicture());
    const QString path = printToPdf(QStringLiteral("image.pdf"));
    // A marker value: the job may be named only once the dialog is accepted, so after a cancel the
    // printer must still carry it.
    form().printer().setDocName(QStringLiteral("before"));
    dialogs->acceptPrint(false);
    form().printImageActionExecute();
    EXPECT_EQ(dialogs->printDialogs, 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(form().printer().docName(), QStringLiteral("before"));
}

TEST_F(PrintTest, PrintImageFillsThePrintableWidthOnOnePage) {
    putPicture(markedPicture());
    // The red block is drawn onto the displayed picture after it was opened.
    form().Image1->Picture().canvas().FillRect(TRect{300, 200, 400, 300}, makeColor(0, 0, 255));
    const QString path = folder.file(QStringLiteral("image.pdf"));
    // Page size and margins change while the dialog is up, so the command has to measure the page
    // after it closes. Measured earlier, the picture would be scaled for another page.
    dialogs->configurePrinter = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        p.setPageSize(QPageSize(QSizeF(100, 100), QPageSize::Millimeter));
        p.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    };
    dialogs->acceptPrint();
    form().printImageActionExecute();

    EXPECT_EQ(PdfReader::pageCount(path), 1);
    EXPECT_EQ(PdfReader::info(path).value(QStringLiteral("Title")),
              QStringLiteral("Grafelto Image"));
    // At 254 dpi a millimetre is ten pixels. The printable area is 80 mm
    // wide from (10 mm, 10 mm): the 400 x 300 picture prints 80 x 60 mm.
    const QImage page = PdfReader::renderPage(path, 1, 254);
    // 100 mm give 1000 pixels, with 0.2 mm left for rounding of the page size. These are fatal
    // checks because the lookups below depend on the size, reading as far as column 910.
    ASSERT_NEAR(page.width(), 1000, 2);
    ASSERT_NEAR(page.height(), 1000, 2);
    const auto at = [&](int xmm, int ymm) { return QColor(page.pixel(xmm * 10, ymm * 10)); };
    // Thresholds instead of exact colours leave room for smoothing when the picture is scaled and
    // rendered. The samples also keep at least 1 mm, ten pixels, away from the edges they test.
    const auto reddish = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    const auto bluish = [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    const auto whitish = [](QColor c) {
        return c.red() > 230 && c.green() > 230 && c.blue() > 230;
    };
    EXPECT_TRUE(whitish(at(5, 5)));    // the page margin
    EXPECT_TRUE(reddish(at(11, 11)));  // the picture's top-left corner
    EXPECT_TRUE(reddish(at(49, 39)));  // its red quarter ends at 50 x 40 mm
    EXPECT_TRUE(whitish(at(51, 41)));
    EXPECT_TRUE(bluish(at(88, 68)));   // the drawn block, bottom right at 90 x 70 mm
    EXPECT_TRUE(whitish(at(91, 50)));  // right of the picture
    EXPECT_TRUE(whitish(at(50, 71)));  // below it
}

TEST_F(PrintTest, SettingsDialogShowsMillimetresAndOkKeepsTheEdits) {
    whileDialogRuns(
        [](PrintSettingsDialog& d) {
            EXPECT_TRUE(d.isVisible());
            EXPECT_DOUBLE_EQ(d.topMarginSpin->value(), 2.5);
            EXPECT_EQ(d.topMarginSpin->suffix(), QStringLiteral(" mm"));
            EXPECT_DOUBLE_EQ(d.bottomMarginSpin->value(), 0.0);
            EXPECT_EQ(d.tableFont.family->currentText(), QStringLiteral("Times New Roman"));
            EXPECT_EQ(d.footerFont.family->currentText(), QStringLiteral("MS Sans Serif"));
            EXPECT_EQ(d.pagesLabel->text(), QStringLiteral("Page 1 of 1"));
            // The spin boxes show millimetres while PrintSettings stores tenths, so 12.5 here
            // becomes leftMargin 125 below.
            d.leftMarginSpin->setValue(12.5);
            d.landscapeRadio->setChecked(true);
            d.titleEdit->setPlainText(QStringLiteral("Run 7"));
            // Index and enum value stand for each other, so the combo's entries must keep the
            // order of PrintPosition.
            d.titlePositionCombo->setCurrentIndex(int(PrintPosition::TopLeft));
            QTest::mouseClick(d.okButton, Qt::LeftButton);
        },
        [&] { form().filePrintigAdv->trigger(); });
    // Starts from the defaults and changes just the four edited fields. The comparison therefore
    // also catches a field that is altered merely by passing through the dialog.
    PrintSettings expected;
    expected.leftMargin = 125;
    expected.orientation = PrintOrientation::Landscape;
    expected.title = QStringLiteral("Run 7");
    expected.titlePosition = PrintPosition::TopLeft;
    EXPECT_EQ(form().DataGridPrintSettings, expected);
}

TEST_F(PrintTest, SettingsDialogCancelRestoresTheSettings) {
    form().DataGridPrintSettings.rowSpacing = 15;
    const PrintSettings before = form().DataGridPrintSettings;
    whileDialogRuns(
        [](PrintSettingsDialog& d) {
            EXPECT_DOUBLE_EQ(d.rowSpacingSpin->value(), 1.5);
            d.bordersCombo->setCurrentIndex(int(PrintBorders::None));
            d.repeatRowsCheck->setChecked(true);
            QTest::mouseClick(d.cancelButton, Qt::LeftButton);
        },
        [&] { form().filePrintigAdvExecute(); });
    EXPECT_EQ(form().DataGridPrintSettings, before);
    // Opened again, the dialog shows the settings in force, not the cancelled edits.
    whileDialogRuns(
        [](PrintSettingsDialog& d) {
            // Single and unchecked are the values from before the edits. The same dialog object
            // runs again, so its widgets must be filled anew from the settings each time.
            EXPECT_EQ(d.bordersCombo->currentIndex(), int(PrintBorders::Single));
            EXPECT_FALSE(d.repeatRowsCheck->isChecked());
            d.reject();
        },
        [&] { form().filePrintigAdvExecute(); });
}

TEST_F(PrintTest, SavedSettingsLoadAndApplyToTheNextPrint) {
    PrintSettingsDialog& d = form().printSettingsDialog();
    PrintSettings s;
    s.topMargin = 200;
    s.leftMargin = 300;
    s.orientation = PrintOrientation::Landscape;
    s.title = QStringLiteral("Calibration run");
    s.titlePosition = PrintPosition::TopCenter;
    s.pageNumberPosition = PrintPosition::BottomRight;
    // Fills the widgets without running the dialog, so the form's own settings keep their start
    // values. The later run can get these values only from the saved file.
    d.showSettings(s);
    const QString file = folder.file(QStringLiteral("landscape.ini"));
    dialogs->chooseFile(file);
    QTest::mouseClick(d.saveButton, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(file));
    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    EXPECT_EQ(dialogs->fileRequests[0].kind, FileDialogRequest::Kind::Save);

    // Loaded into a dialog that shows the start values, then confirmed.
    whileDialogRuns(
        [&](PrintSettingsDialog& dialog) {
            dialogs->chooseFile(file);
            QTest::mouseClick(dialog.loadButton, Qt::LeftButton);
            EXPECT_DOUBLE_EQ(dialog.leftMarginSpin->value(), 30.0);
            EXPECT_TRUE(dialog.landscapeRadio->isChecked());
            QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        },
        [&] { form().filePrintigAdvExecute(); });
    // Checks the whole round trip: from s to the widgets, to the file, back to the widgets and
    // through OK into the form.
    EXPECT_EQ(form().DataGridPrintSettings, s);

    addPoints(2);
    const QString path = printToPdf(QStringLiteral("applied.pdf"));
    form().filePrintDataExecute();
    const QStringList text = lines(PdfReader::text(path));
    EXPECT_EQ(text.front(), QStringLiteral("Calibration run"));
    EXPECT_EQ(text.back(), QStringLiteral("1/1"));
    // Width and height are the first and third words of this entry, hence the need for at least
    // three parts.
    const QStringList size = PdfReader::info(path).value(QStringLiteral("Page size")).split(u' ');
    ASSERT_GE(size.size(), 3);
    EXPECT_GT(size[0].toDouble(), size[2].toDouble());  // landscape
    // The table starts 30 mm right of the printable area's left edge.
    const QImage page = PdfReader::renderPage(path, 1, 254);
    // At 254 dpi one pixel is a tenth of a millimetre, the unit of leftMargin, so the 300 set
    // above is also 300 pixels.
    const QRect paint = form().printer().pageLayout().paintRectPixels(254);
    // Starts one past the last column and shrinks to the leftmost dark pixel; each row is searched
    // only up to the best so far. A page without ink would keep the full width and fail the check.
    // The title is centred and the page number at the right, which leaves the leftmost ink to the
    // table.
    int left = page.width();
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < left; ++x) {
            if (qGray(page.pixel(x, y)) < 128) {
                left = x;
            }
        }
    }
    EXPECT_NEAR(left, paint.left() + 300, 4);
    // The table print leaves the printer's own orientation alone.
    EXPECT_EQ(form().printer().pageLayout().orientation(), QPageLayout::Portrait);
}

TEST_F(PrintTest, BadSettingsFileIsRefusedAndChangesNothing) {
    PrintSettingsDialog& d = form().printSettingsDialog();
    d.showSettings(PrintSettings());
    const QString file = folder.file(QStringLiteral("bad.ini"));
    {
        // The inner scope closes the file, which flushes it to disk before the dialog reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Grafelto Print Settings]\r\nVersion=1\r\nMarginTop=5\r\nMarginLeft=-3\r\n");
    }
    dialogs->chooseFile(file);
    EXPECT_THROW(d.loadSettingsClick(), GrafeltoError);
    EXPECT_EQ(d.editedSettings(), PrintSettings());  // not even the good line before the bad one
    EXPECT_DOUBLE_EQ(d.topMarginSpin->value(), 2.5);

    // Through the button, the error report shows the message.
    dialogs->chooseFile(file);
    QTest::mouseClick(d.loadButton, Qt::LeftButton);
    // One message in all: the direct call threw without reporting, while the click reported and
    // let nothing escape into the test.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Grafelto"));
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Error);
    EXPECT_TRUE(dialogs->messages[0].text.contains(QStringLiteral("line 4: MarginLeft")))
        << dialogs->messages[0].text.toStdString();
    EXPECT_EQ(d.editedSettings(), PrintSettings());
}

// Ink on the preview's white sheet: the table's lines and texts.
int darkPixels(const QImage& picture) {
    // A grey value below 128 is the darker half of the scale, so white paper and light shades do
    // not count.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            dark += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return dark;
}

// The preview is of "&Print Data": the header row and every point, whatever
// the user has selected, laid out by the settings being edited.
TEST_F(PrintTest, PreviewShowsEveryPageOfWhatPrintDataPrints) {
    addPoints(100);
    const QString path = printToPdf(QStringLiteral("data.pdf"));
    // Neither case selects the whole table: one leaves column 1 of row 4, the other the header
    // row. A preview built from the selection would have one page instead of two.
    const struct {
        const char* what;
        std::function<void()> select;
    } selections[] = {
        {"one cell selected", [&] { grid().SelectRange(1, 1, 4, 4); }},
        {"after print data, the header row", [&] { form().filePrintData->trigger(); }},
    };
    for (const auto& c : selections) {
        SCOPED_TRACE(c.what);
        c.select();
        whileDialogRuns(
            [](PrintSettingsDialog& d) {
                // The grabs below are compared pixel by pixel, so the size is set before the first
                // one is taken.
                d.resize(700, 500);
                EXPECT_EQ(d.pagesLabel->text(), QStringLiteral("Page 1 of 2"));
                EXPECT_FALSE(d.previousPageButton->isEnabled());
                EXPECT_TRUE(d.nextPageButton->isEnabled());
                const QImage first = d.preview->grab().toImage();
                EXPECT_GT(darkPixels(first), 200);

                QTest::mouseClick(d.nextPageButton, Qt::LeftButton);
                EXPECT_EQ(d.pagesLabel->text(), QStringLiteral("Page 2 of 2"));
                EXPECT_FALSE(d.nextPageButton->isEnabled());
                const QImage second = d.preview->grab().toImage();
                EXPECT_GT(darkPixels(second), 0);
                EXPECT_NE(first, second);
                QTest::mouseClick(d.previousPageButton, Qt::LeftButton);
                EXPECT_EQ(d.pagesLabel->text(), QStringLiteral("Page 1 of 2"));
                EXPECT_EQ(d.preview->grab().toImage(), first);
                QTest::mouseClick(d.cancelButton, Qt::LeftButton);
            },
            [&] { form().filePrintigAdv->trigger(); });
    }

    // Edited settings that give more pages: the preview follows them at
    // once, keeps the page shown while it still exists, and OK then prints
    // as many pages as it showed.
    whileDialogRuns(
        [](PrintSettingsDialog& d) {
            // Traced: page 2 of 2, then 5 mm between rows stretches the table to 4 pages and page
            // 2 stays. Back at 0 there are 2 pages and page 2 is still valid. The last change is
            // the one OK keeps.
            QTest::mouseClick(d.nextPageButton, Qt::LeftButton);
            d.rowSpacingSpin->setValue(5.0);
            EXPECT_EQ(d.pagesLabel->text(), QStringLiteral("Page 2 of 4"));
            EXPECT_TRUE(d.nextPageButton->isEnabled());
            d.rowSpacingSpin->setValue(0.0);
            EXPECT_EQ(d.pagesLabel->text(), QStringLiteral("Page 2 of 2"));
            d.rowSpacingSpin->setValue(5.0);
            QTest::mouseClick(d.okButton, Qt::LeftButton);
        },
        [&] { form().filePrintigAdv->trigger(); });
    // The printer still points at `path`, so this job replaces the PDF written in the loop above,
    // and the four pages come from the new spacing.
    form().filePrintData->trigger();
    EXPECT_EQ(PdfReader::pageCount(path), 4);

    // The next run starts at the first page, of the table as it is now.
    addPoints(2);
    whileDialogRuns(
        [](PrintSettingsDialog& d) {
            EXPECT_EQ(d.pagesLabel->text(), QStringLiteral("Page 1 of 1"));
            EXPECT_FALSE(d.nextPageButton->isEnabled());
            QTest::mouseClick(d.cancelButton, Qt::LeftButton);
        },
        [&] { form().filePrintigAdv->trigger(); });
}

}  // namespace
