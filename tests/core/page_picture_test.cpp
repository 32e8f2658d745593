// PDF pages and SVG pictures opened as pictures: asked for a page and a
// resolution, rendered over white.
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include "core/work_document_fixture.h"
#include "document/calibration_session.h"
#include "document/image_commands.h"
#include "platform/errors.h"
#include "workspace/page_picture.h"

namespace {

class PagePictureTest : public WorkDocumentTest {
protected:
    // A PDF of A4-sized pages, each with a blue square one inch from its top
    // left corner, one inch wide, and a red one on page 2.
    QString writePdf(const QString& name, int pages) {
        QString path = folder.file(name);
        QPdfWriter writer(path);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (int p = 1; p <= pages; ++p) {
            if (p > 1) {
                writer.newPage();
            }
            painter.fillRect(QRectF(72, 72, 72, 72), p == 2 ? Qt::red : Qt::blue);
        }
        return path;
    }

    ScopedWorkingFolder folder;
    ImageCommands images{document, session};
};

TEST_F(PagePictureTest, APdfPageOpensAtTheResolutionChosen) {
    const QString path = writePdf(QStringLiteral("paper.pdf"), 2);
    const PagePicture::Info info = PagePicture::inspect(path, PictureKind::Pdf);
    EXPECT_EQ(info.pageCount, 2);
    EXPECT_NEAR(info.pageSize.width(), 595.3, 0.5);
    EXPECT_NEAR(info.pageSize.height(), 841.9, 0.5);

    dialogs->fillForm({QStringLiteral("2"), QStringLiteral("144")});
    images.FileOpen1Accept(path);
    ASSERT_EQ(dialogs->formRequests.size(), 1u);
    const TextFormRequest& form = dialogs->formRequests[0];
    EXPECT_EQ(form.title, QStringLiteral("Open PDF Page"));
    EXPECT_EQ(form.labels, (QStringList{QStringLiteral("Page"), QStringLiteral("Resolution")}));
    EXPECT_EQ(form.values, (QStringList{QStringLiteral("1"), QStringLiteral("300")}));
    const QSize at300 = PagePicture::pixelSize(info.pageSize, 300);
    EXPECT_TRUE(form.note.contains(QStringLiteral("at 300 the page is %1 x %2 pixels")
                                       .arg(at300.width())
                                       .arg(at300.height())))
        << form.note.toStdString();
    // A4 at 144 pixels per inch, the size the note's rule gives, the red
    // square of page 2 two inches in.
    EXPECT_EQ(QSize(document.picture.Width(), document.picture.Height()),
              PagePicture::pixelSize(info.pageSize, 144));
    EXPECT_NEAR(document.picture.Width(), 1190, 1);
    EXPECT_NEAR(document.picture.Height(), 1684, 1);
    EXPECT_EQ(document.picture.Pixel(216, 216), clRed);
    EXPECT_EQ(document.picture.Pixel(100, 100), clWhite);
    EXPECT_EQ(document.state.imageFileName, path);
}

TEST_F(PagePictureTest, AnSvgOpensOverWhiteAndBadAnswersAreRefused) {
    const QString path = folder.file(QStringLiteral("chart.svg"));
    QFile svg(path);
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='192' height='96'>"
              "<rect x='96' y='0' width='96' height='96' fill='#00c000'/></svg>");
    svg.close();
    dialogs->fillForm({QStringLiteral("96")});
    images.FileOpen1Accept(path);
    ASSERT_EQ(dialogs->formRequests.size(), 1u);
    EXPECT_EQ(dialogs->formRequests[0].title, QStringLiteral("Open SVG Image"));
    EXPECT_EQ(dialogs->formRequests[0].labels, QStringList{QStringLiteral("Resolution")});
    EXPECT_EQ(document.picture.Width(), 192);
    EXPECT_EQ(document.picture.Height(), 96);
    EXPECT_EQ(document.picture.Pixel(150, 50), makeColor(0, 192, 0));
    EXPECT_EQ(document.picture.Pixel(20, 50), clWhite);

    // A resolution out of range is refused with its message; a cancel, a
    // broken file and a missing one change nothing.
    const QImage before = pixels();
    dialogs->fillForm({QStringLiteral("2000")});
    try {
        images.FileOpen1Accept(path);
        ADD_FAILURE() << "opened";
    } catch (const UserNotice& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Resolution must be a whole number from 72 to 1200."));
    }
    dialogs->cancelForm();
    images.FileOpen1Accept(path);
    QFile broken(folder.file(QStringLiteral("broken.pdf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("%PDF-1.4 nothing more");
    broken.close();
    EXPECT_THROW(images.FileOpen1Accept(broken.fileName()), GrafeltoError);
    EXPECT_THROW(images.FileOpen1Accept(folder.file(QStringLiteral("none.svg"))), GrafeltoError);
    EXPECT_EQ(pixels(), before);
}

}  // namespace
