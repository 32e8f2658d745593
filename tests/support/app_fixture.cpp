#include "support/app_fixture.h"

#include <QCoreApplication>

#include "workspace/image_view.h"

AppTest::AppTest() : windows(createWindows()) {
    showAtStart(windows);
    QCoreApplication::processEvents();
}

AppTest::~AppTest() = default;

void AppTest::putPicture(const QImage& image, const QString& name) {
    form().Image1->Picture() = Bitmap::fromImage(image);
    form().document.markerRecord.forget();
    form().Image1->setControlSize(image.width(), image.height());
    form().document.state.imageFileName = name;
}
