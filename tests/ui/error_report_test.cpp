/*
 * Checks what the user sees when code run by a Qt event throws: an error box with the exception's
 * text, after which the program carries on. The exception is caught either by the wrapper around a
 * connected handler or, for a handler without one, during delivery of the event. The boxes are
 * recorded in the fixture's `dialogs`, where the tests read them back.
 */
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include "platform/error_report.h"
#include "platform/errors.h"
#include "support/app_fixture.h"

namespace {

using ErrorReportTest = AppTest;

TEST_F(ErrorReportTest, AHandlerThatThrowsShowsTheBoxAndTheProgramGoesOn) {
    QPushButton button(QStringLiteral("fails"));
    int afterwards = 0;
    // Connected the way the program connects its commands.
    QObject::connect(&button, &QPushButton::clicked, ErrorReport::guarded([&] {
        afterwards = 1;  // what the action did before failing stays done
        throw GrafeltoError(QStringLiteral("'x' is not a valid floating point value"));
    }));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);

    // A wrong count ends the test here, because front() on an empty list is undefined.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    const auto& m = dialogs->messages.front();
    EXPECT_EQ(m.text, QStringLiteral("'x' is not a valid floating point value"));
    EXPECT_EQ(m.caption, QStringLiteral("Grafelto"));
    EXPECT_EQ(m.buttons, MsgButtons::OK);
    EXPECT_EQ(m.icon, MsgIcon::Error);
    EXPECT_EQ(afterwards, 1);

    // The program still handles the next event.
    QTest::mouseClick(&button, Qt::LeftButton);
    // The handler throws on this click too, so the count goes from 1 to 2.
    EXPECT_EQ(dialogs->messages.size(), 2u);
}

// An object whose event handler fails, as a handler connected without the
// guard would.
class Failing final : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            throw GrafeltoError(QStringLiteral("Floating point division by zero"));
        }
        return QObject::event(e);
    }
};

TEST_F(ErrorReportTest, AnErrorThatReachesTheEventLoopIsReportedThere) {
    Failing failing;
    QEvent event(QEvent::User);
    // Nothing in this test catches, so the throw from event() must be dealt with before sendEvent
    // returns; otherwise it would leave the test body and fail it.
    QCoreApplication::sendEvent(&failing, &event);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Floating point division by zero"));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Grafelto"));
}

TEST(ErrorReportText, ShowsTheErrorsOwnText) {
    EXPECT_EQ(ErrorReport::textOf(std::make_exception_ptr(
                  GrafeltoError(QStringLiteral("Floating point division by zero")))),
              QStringLiteral("Floating point division by zero"));
    // C++ can throw any type; an int carries no message, and textOf has to cope with that.
    EXPECT_EQ(ErrorReport::textOf(std::make_exception_ptr(42)), QString());
}

}  // namespace
