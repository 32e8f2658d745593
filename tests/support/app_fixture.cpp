#include "support/app_fixture.h"

#include <QCoreApplication>
#include <QCursor>
#include <QTest>

#include "workspace/image_view.h"

namespace {

// Where every window test starts with the pointer: off the screen, so that
// no window is under it and a test's first move is always a move. The
// pointer's place outlives the windows; left where the last test put it, a
// move to that same place would be dropped as no move at all.
constexpr QPoint kPointerAtRest(-100, -100);

}  // namespace

AppTest::AppTest() {
    QCursor::setPos(kPointerAtRest);
    QCoreApplication::processEvents();
    windows = createWindows();
    showAtStart(windows);
    QCoreApplication::processEvents();
}

AppTest::~AppTest() {
    // QTest keeps the buttons it pressed for the whole process: a press that
    // a test never released would turn the next test's moves into drags and
    // its clicks into presses of a held button. Release them here, while the
    // windows that took the presses still exist.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (QTestPrivate::qtestMouseButtons.testFlag(button)) {
            QTest::mouseRelease(form().Image1, button);
        }
    }
    QCoreApplication::processEvents();
}

void AppTest::putPicture(const QImage& image, const QString& name) {
    form().Image1->Picture() = Bitmap::fromImage(image);
    form().document.markerLayer.replace({});
    form().Image1->setControlSize(image.width(), image.height());
    form().document.state.imageFileName = name;
}
