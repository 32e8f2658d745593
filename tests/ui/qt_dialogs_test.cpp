// The program's own dialogs, driven as a user would.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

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
        TextFormRequest{QStringLiteral("Resampled CSV"), {QStringLiteral("X values")}, {}});
    ASSERT_TRUE(texts);
    ASSERT_EQ(texts->size(), 1);
    EXPECT_EQ(texts->front().size(), values.size());
    EXPECT_EQ(texts->front(), values);
}

}  // namespace
