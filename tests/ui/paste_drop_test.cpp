/*
 * Checks that pictures and projects reach the main window by clipboard and by drag and drop, with
 * the results expected of the open commands. A test puts mime data on the clipboard or sends it as
 * drag events, then reads the recorded messages, the session state and the loaded picture. Answers
 * to questions are queued before the step that asks them. Several tests move the process's working
 * folder away first, to show that opening does not depend on it.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <map>
#include <memory>

#include "app/shell_widgets.h"
#include "calibration/calibrate_form.h"
#include "platform/grid_view.h"
#include "support/work_fixture.h"

namespace {

class PasteDropTest : public WorkTest {
protected:
    // The clipboard belongs to the whole application, so what one test leaves there would be seen
    // by the next.
    ~PasteDropTest() override { QGuiApplication::clipboard()->clear(); }

    // A drag of `mime` entering the main window and dropped on it; whether
    // the window took it.
    bool drop(const std::unique_ptr<QMimeData>& mime) { return drop(mime.get()); }
    // Sends the two events in the order a real drag has. A refused enter ends it, as no drop
    // follows a refused drag. The caller keeps ownership of `mime`, which must live until both
    // events are handled.
    bool drop(QMimeData* mime) {
        const QPoint at(300, 200);
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form(), &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent dropped(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form(), &dropped);
        return dropped.isAccepted();
    }
    // Builds what a file manager offers: a list of local file URLs. The paths need not exist or
    // differ.
    static std::unique_ptr<QMimeData> files(const QStringList& paths) {
        auto mime = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& p : paths) {
            urls << QUrl::fromLocalFile(p);
        }
        mime->setUrls(urls);
        return mime;
    }
};

// Collects the shortcuts of all the form's actions, so a new command that reuses a key fails here,
// not just one that takes Ctrl+V.
TEST_F(PasteDropTest, PasteImageSitsInTheEditMenuOnCtrlVAloneOfAllShortcuts) {
    EXPECT_EQ(form().editPasteImage->text(), QStringLiteral("&Paste Image"));
    EXPECT_TRUE(form().Edit1->actions().contains(form().editPasteImage));
    std::map<QString, QString> owners;
    for (const QAction* a : form().findChildren<QAction*>()) {
        for (const QKeySequence& k : a->shortcuts()) {
            // emplace keeps the first owner of a key. If a second action brings Ctrl+V, `fresh` is
            // false and `it` still names the first, so the names differ and the check fails.
            const auto [it, fresh] = owners.emplace(k.toString(), a->objectName());
            EXPECT_TRUE(fresh || it->second == a->objectName())
                << k.toString().toStdString() << " on " << it->second.toStdString() << " and "
                << a->objectName().toStdString();
        }
    }
    EXPECT_EQ(owners[QStringLiteral("Ctrl+V")], QStringLiteral("editPasteImage"));
}

// Picture data pasted opens as an opened file does: the calibration question,
// an emptied table, and "Clipboard" as the picture's name. Ctrl+V reaches
// the command with the keyboard in the data table.
TEST_F(PasteDropTest, PastedPictureDataOpensAsClipboard) {
    // The setup gives the paste something to replace: a calibrated chart with one point in the
    // table.
    openChart(writeChart(QStringLiteral("chart.bmp")));
    calibrateByClicks();
    click(110, 190);
    // A fully transparent picture with one opaque blue pixel. The transparent part must come out
    // white, as checked at (0, 0) below, and the blue must survive at (5, 5).
    QImage pasted(50, 40, QImage::Format_ARGB32);
    pasted.fill(qRgba(0, 0, 0, 0));
    pasted.setPixel(5, 5, qRgba(0, 0, 255, 255));
    QGuiApplication::clipboard()->setImage(pasted);
    // The work counts as saved, so the only question is the calibration's.
    form().document.setWorkChanged(false);

    // Messages from the setup are dropped, so the count below belongs to the paste alone.
    dialogs->clear();
    dialogs->answer(MsgResult::Yes);  // keep the calibration
    form().activateWindow();
    form().DataGrid->setFocus();
    QTest::keyClick(form().DataGrid, Qt::Key_V, Qt::ControlModifier);

    // An ASSERT, since the next line reads messages[0].
    ASSERT_EQ(dialogs->messages.size(), 1u) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Use Current Calibration?"));
    EXPECT_EQ(st().imageFileName, QStringLiteral("Clipboard"));
    EXPECT_EQ(form().StatusBar1->panelText(4), QStringLiteral("Clipboard"));
    EXPECT_EQ(st().pointCount, 0);
    // Together with the zero point count, this shows that the grid was emptied too and not only
    // the stored points.
    EXPECT_EQ(dataTable().Cells(1, 1), QString());
    EXPECT_EQ(picture().Width(), 50);
    EXPECT_EQ(picture().image().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture().image().pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_TRUE(session().getBool(QStringLiteral("calibrated")));
}

TEST_F(PasteDropTest, ACopiedFileOpensByItsNameAndNothingUsableIsSaid) {
    const QString chart = writeChart(QStringLiteral("copied.bmp"));
    // The working folder is moved elsewhere so that the check below can tell whether opening the
    // file brings it back to the file's folder.
    QDir::setCurrent(QDir::tempPath());
    // The clipboard takes ownership of the data, hence release().
    QGuiApplication::clipboard()->setMimeData(files({chart}).release());
    form().editPasteImage->trigger();
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(st().imageFileName, chart);
    EXPECT_EQ(QDir::currentPath(), folder.path());

    QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
    form().editPasteImage->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("The clipboard holds no picture."));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Paste Image"));
    // The failed paste must leave the picture opened before it in place.
    EXPECT_EQ(st().imageFileName, chart);
}

TEST_F(PasteDropTest, ADroppedPictureOrProjectOpens) {
    openChart(writeChart(QStringLiteral("chart.bmp")));
    calibrateByClicks();
    click(110, 190);
    // The save dialog's answer has to be queued before the command that shows it.
    dialogs->chooseFile(folder.file(QStringLiteral("run.ppr")));
    form().ProjectSaveAs->trigger();
    // Made 200 pixels wide, against the chart's 400, so the width alone tells which picture is
    // loaded.
    const QString other = writeChart(QStringLiteral("other.bmp"), chartImage(200, 100));

    dialogs->clear();
    // No gives up the calibration, in contrast to the Yes in the paste test.
    dialogs->answer(MsgResult::No);
    EXPECT_TRUE(drop(files({other})));
    EXPECT_EQ(st().imageFileName, other);
    EXPECT_EQ(picture().Width(), 200);
    EXPECT_FALSE(session().getBool(QStringLiteral("calibrated")));

    // The project's companions are found beside it from any working folder.
    QDir::setCurrent(QDir::tempPath());
    dialogs->clear();
    EXPECT_TRUE(drop(files({folder.file(QStringLiteral("run.ppr"))})));
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    // The point, the width of 400 and the calibration must all come back from the saved project,
    // since the drop before it replaced the picture and ended the calibration.
    EXPECT_EQ(st().pointCount, 1);
    EXPECT_EQ(picture().Width(), 400);
    EXPECT_TRUE(session().getBool(QStringLiteral("calibrated")));

    // Two files, or no file at all, are not taken.
    QMimeData text;
    // The text looks like a picture's name, but plain text carries no URL, so the window must
    // refuse it.
    text.setText(QStringLiteral("a.bmp"));
    EXPECT_FALSE(drop(&text));
    EXPECT_FALSE(drop(files({other, other})));
    EXPECT_EQ(st().pointCount, 1);

    // A dropped file that is no picture gets the open command's refusal.
    dialogs->clear();
    QFile notes(folder.file(QStringLiteral("notes.txt")));
    // Opening for writing creates an empty file, so the drop names a file that exists but holds no
    // picture.
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    // The window takes the drop, because a single file is acceptable as a drag; the refusal comes
    // as a message when the file is opened.
    EXPECT_TRUE(drop(files({notes.fileName()})));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Must open a bitmap or JPEG image."));
}

}  // namespace
