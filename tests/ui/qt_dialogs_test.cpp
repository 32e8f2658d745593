// The program's own dialogs, driven as a user would.
#include <QApplication>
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
    const auto texts = dialogs.textForm(
        TextFormRequest{QStringLiteral("Resampled CSV"), {QStringLiteral("X values")}, {}, {}, {}});
    ASSERT_TRUE(texts);
    ASSERT_EQ(texts->size(), 1);
    EXPECT_EQ(texts->front().size(), values.size());
    EXPECT_EQ(texts->front(), values);
}

// Long work runs off the window's thread; after half a second a progress
// window offers Cancel, which the work sees; what the work throws comes out
// on the window's thread.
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
