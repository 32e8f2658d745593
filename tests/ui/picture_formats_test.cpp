#include <QFile>

#include "app/shell_widgets.h"
#include "platform/grid_view.h"
#include "support/work_fixture.h"
#include "workspace/image_view.h"

namespace {

class PictureFormatsTest : public WorkTest {
protected:
    // A chart with a transparent left half, saved by Qt's PNG writer.
    QString writeTransparentPng(const QString& name) {
        QImage image = chartImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width() / 2; ++x) {
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
        QString path = folder.file(name);
        EXPECT_TRUE(image.save(path, "png"));
        return path;
    }
};

// A PNG opens through the open dialog as any picture does, transparency
// over white, and the work on it saves into a project set that opens again.
TEST_F(PictureFormatsTest, ATransparentPngIsDigitizedOverWhiteAndSavedAsAProject) {
    const QString png = writeTransparentPng(QStringLiteral("chart.png"));
    openChart(png);
    ASSERT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    const FileDialogRequest& open = dialogs->fileRequests.back();
    EXPECT_EQ(open.title, QStringLiteral("Open Image File"));
    EXPECT_EQ(open.filters.first(), QStringLiteral("All Pictures"));
    EXPECT_EQ(open.filterIndex, 1);
    EXPECT_EQ(st().imageFileName, png);
    EXPECT_EQ(form().StatusBar1->panelText(4), png);
    EXPECT_EQ(picture().Width(), 400);
    EXPECT_EQ(picture().image().pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(picture().image().pixel(300, 10), chartImage().pixel(300, 10));

    calibrateByClicks();
    click(110, 190);
    EXPECT_EQ(st().pointCount, 1);
    const QImage marked = pixels();

    dialogs->clear();
    dialogs->chooseFile(folder.file(QStringLiteral("run.ppr")));
    form().ProjectSaveAs->trigger();
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("run_image.bmp"))));
    openChart(writeChart(QStringLiteral("other.bmp")));
    dialogs->clear();
    dialogs->chooseFile(folder.file(QStringLiteral("run.ppr")));
    form().FileProjectOpen->trigger();
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(st().pointCount, 1);
    EXPECT_EQ(pixels(), marked);
}

// Save Image As writes the picture the user sees as a PNG under the third
// filter, whatever the name says, and the next name typed gets ".png".
TEST_F(PictureFormatsTest, SaveImageAsWritesPng) {
    openChart(writeTransparentPng(QStringLiteral("chart.png")));
    const QImage shown = pixels();
    const QString saved = folder.file(QStringLiteral("copy.bmp"));
    dialogs->chooseFile(saved, 3);
    form().ImageFileSaveAs->trigger();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(form().document.imageSaveDefaultExt, QStringLiteral("png"));
    EXPECT_EQ(QImage(saved, "png").convertToFormat(QImage::Format_RGB32),
              shown.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
