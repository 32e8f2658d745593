// The program's own dialogs, driven as a user would.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/errors.h"

#include "platform/qt_dialogs.h"

namespace {

// A text form takes a text of any length: a long list of X values must not
// be cut inside its digits.
TEST(QtDialogsTest, ATextFormKeepsTextsOfAnyLength) {
    QString values;
    for (int i = 0; values.size() < 60000; ++i) {
        values += QString::number(i * 0.125) + u',';
    }
    values.chop(1);
    QtDialogs dialogs;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Resampled CSV")) {
                auto* edit = w->findChild<QLineEdit*>();
                ASSERT_NE(edit, nullptr);
                edit->setText(values);
                edit->setFocus();
                QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection);
            }
        }
    });
    TextFormRequest request;
    request.title = QStringLiteral("Resampled CSV");
    request.labels = {QStringLiteral("X values")};
    const auto texts = dialogs.textForm(request);
    ASSERT_TRUE(texts);
    ASSERT_EQ(texts->size(), 1);
    EXPECT_EQ(texts->front().size(), values.size());
    EXPECT_EQ(texts->front(), values);
}

// A list of colours to choose from (Find Curves): each box ticked at start
// with its swatch, the OK button under its own caption, and the boxes the
// user unticked come back as "0".
TEST(QtDialogsTest, ATextFormOffersTickedColoursUnderItsOwnButton) {
    QtDialogs dialogs;
    QString okCaption;
    int swatches = 0;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Find Curves")) {
                const QList<QCheckBox*> boxes = w->findChildren<QCheckBox*>();
                for (QCheckBox* box : boxes) {
                    EXPECT_TRUE(box->isChecked());
                    swatches += box->icon().isNull() ? 0 : 1;
                }
                boxes.at(1)->setChecked(false);
                auto* buttons = w->findChild<QDialogButtonBox*>();
                okCaption = buttons->button(QDialogButtonBox::Ok)->text();
                buttons->button(QDialogButtonBox::Ok)->click();
            }
        }
    });
    TextFormRequest request;
    request.title = QStringLiteral("Find Curves");
    request.checks = {QStringLiteral("Curve 1"), QStringLiteral("Curve 2")};
    request.checksTicked = true;
    request.checkColours = {clBlue, clRed};
    request.okText = QStringLiteral("Extract");
    const auto texts = dialogs.textForm(request);
    ASSERT_TRUE(texts);
    EXPECT_EQ(*texts, (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
    EXPECT_EQ(okCaption, QStringLiteral("Extract"));
    EXPECT_EQ(swatches, 2);
}

// Long work runs off the window's thread; after half a second a progress
// window offers Cancel, which the work sees; what the work throws comes out
// on the window's thread.
// The file dialog answers with the file chosen; it is destroyed (writing
// its state) at the next turn of the event loop rather than before the
// answer is acted on, and no dialog is left behind.
TEST(QtDialogsTest, AFileDialogAnswersThenGoesAtTheNextTurnOfTheLoop) {
    const auto fileDialogs = [] {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets()) {
            n += qobject_cast<QFileDialog*>(w) != nullptr ? 1 : 0;
        }
        return n;
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("chart.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FileDialogRequest request;
    request.title = QStringLiteral("Open Image File");
    request.filters = {QStringLiteral("PNG Image"), QStringLiteral("*.png")};
    request.fileName = path;
    request.mustExist = true;
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog != nullptr && dialog->isVisible()) {
                QMetaObject::invokeMethod(dialog, "accept");
            }
        }
    });
    QtDialogs dialogs;
    const std::optional<FileDialogResult> answer = dialogs.fileDialog(request);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->path, path);
    EXPECT_EQ(fileDialogs(), 1) << "destroyed before the answer was acted on";
    QCoreApplication::processEvents();
    EXPECT_EQ(fileDialogs(), 0);
}

TEST(QtDialogsTest, LongWorkRunsAsideShowsItsProgressAndStopsOnCancel) {
    QtDialogs dialogs;
    const std::thread::id window = std::this_thread::get_id();
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> aside{false};
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<QProgressDialog*>(w); p != nullptr && p->isVisible()) {
                shown = p->windowTitle() == QStringLiteral("Extract Curve");
                p->cancel();
            }
        }
    });
    poll.start(50);
    const bool finished = dialogs.runLongWork(
        LongWorkRequest{QStringLiteral("Extract Curve"), QStringLiteral("Following...")},
        [&](WorkProgress& progress) {
            aside = std::this_thread::get_id() != window;
            for (int i = 0; i < 500 && !progress.cancelled(); ++i) {
                progress.setProgress(i, 500);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            sawCancel = progress.cancelled();
        });
    poll.stop();
    EXPECT_FALSE(finished);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(aside);
    EXPECT_TRUE(sawCancel);

    // Quick work shows no window and its error is thrown here.
    EXPECT_THROW(dialogs.runLongWork(LongWorkRequest{},
                                     [](WorkProgress&) { throw GrafeltoError(QStringLiteral("x")); }),
                 GrafeltoError);
    EXPECT_TRUE(dialogs.runLongWork(LongWorkRequest{}, [](WorkProgress&) {}));
}

}  // namespace
