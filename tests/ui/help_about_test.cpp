#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "app/help_documents.h"
#include "support/app_fixture.h"

// Catches what the program asks the desktop to open, for the schemes it uses.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    UrlCatcher() {
        for (const char* scheme : {"file", "mailto"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    ~UrlCatcher() override {
        for (const char* scheme : {"file", "mailto"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

namespace {

void writeFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("%PDF-1.4\n");
}

// The help tests use a shipped-documents folder of their own.
class HelpTest : public AppTest {
protected:
    HelpTest() { overrideShippedDocFolders(QStringList{shipped.path()}); }
    ~HelpTest() override { overrideShippedDocFolders(std::nullopt); }

    QTemporaryDir shipped;
    UrlCatcher catcher;
};

struct HelpCommand {
    const char* name;
    QAction* TForm1::*action;
};

const HelpCommand kHelpCommands[] = {
    {kUserGuideFile, &TForm1::UserGuide1},
    {kHowItWorksFile, &TForm1::HowGrafeltoWorks1},
};

TEST_F(HelpTest, CommandsOpenTheWorkingFolderCopyFirst) {
    for (const HelpCommand& c : kHelpCommands) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        writeFile(folder.file(name));
        writeFile(shipped.filePath(name));
        catcher.opened.clear();
        (form().*c.action)->trigger();
        EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(folder.file(name))});
    }
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(HelpTest, CommandsFallBackOnTheShippedCopy) {
    for (const HelpCommand& c : kHelpCommands) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        writeFile(shipped.filePath(name));
        catcher.opened.clear();
        (form().*c.action)->trigger();
        EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(shipped.filePath(name))});
    }
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(HelpTest, NothingIsOpenedOrShownWithoutAnyCopy) {
    for (const HelpCommand& c : kHelpCommands) {
        (form().*c.action)->trigger();
    }
    EXPECT_TRUE(catcher.opened.isEmpty());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(HelpTest, AConfirmedFileDialogMovesTheLookupToThatFolder) {
    const QString name = QString::fromLatin1(kUserGuideFile);
    writeFile(folder.file(name));
    QTemporaryDir chosen;
    writeFile(chosen.filePath(name));

    dialogs->chooseFile(chosen.filePath(QStringLiteral("chart.bmp")));
    ASSERT_TRUE(::dialogs().fileDialog(FileDialogRequest{}).has_value());
    form().UserGuide1->trigger();
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(chosen.filePath(name))});

    // A cancelled dialog leaves the working folder where it was.
    catcher.opened.clear();
    dialogs->cancelFile();
    ASSERT_FALSE(::dialogs().fileDialog(FileDialogRequest{}).has_value());
    form().UserGuide1->trigger();
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(chosen.filePath(name))});
}

}  // namespace

#include "help_about_test.moc"
