/*
 * Checks the help commands and the About box by driving the main form's actions and labels and
 * looking at what reaches the desktop, the screen or the message list. URL openings are diverted
 * into a list, so a test arranges files or link targets, triggers something, then compares that
 * list. The list only grows, so a test that checks several steps empties it between them. Since
 * the About box runs a modal loop, the tests that show it queue their checks on a timer before
 * triggering the action.
 */
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

#include "app/about_box.h"
#include "app/bevel_panel.h"
#include "app/click_label.h"
#include "app/help_documents.h"
#include "support/app_fixture.h"

// Catches what the program asks the desktop to open, for the schemes it uses.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its method name, so "open" here must match a slot that takes a QUrl.
    // Registration holds for the whole process, not just for one form.
    UrlCatcher() {
        for (const char* scheme : {"file", "mailto", "http", "https"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    // The handlers outlive a single test unless removed, and they would then still name an object
    // that is gone.
    ~UrlCatcher() override {
        for (const char* scheme : {"file", "mailto", "http", "https"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

namespace {

// A failed ASSERT leaves only this helper, not the test that called it. The file is closed when
// `file` goes out of scope, so it is complete before the caller triggers anything.
void writeFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("%PDF-1.4\n");
}

// The help tests use a shipped-documents folder of their own.
class HelpTest : public AppTest {
protected:
    // Members are built before this body runs, so `shipped` already has a path here.
    HelpTest() { overrideShippedDocFolders(QStringList{shipped.path()}); }
    // This body runs before the members are destroyed, so the lookup stops pointing at the
    // temporary folder before that folder is deleted.
    ~HelpTest() override { overrideShippedDocFolders(std::nullopt); }

    QTemporaryDir shipped;
    UrlCatcher catcher;
};

// The action is held as a pointer to member because the table is static while the form is only
// reached inside a test; `form().*c.action` joins the two.
struct HelpCommand {
    const char* name;
    QAction* TForm1::*action;
};

const HelpCommand kHelpCommands[] = {
    {kUserGuideFile, &TForm1::UserGuide1},
    {kHowItWorksFile, &TForm1::HowGrafeltoWorks1},
};

// Both folders hold a copy, so the URL shows which one wins. Comparing with a one-element list
// also fails if the document is opened twice.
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

// Only the shipped folder gets the file, so the lookup has to miss in the working folder first.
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

// Neither folder is given a file. The checks come after both commands, so an opening or a message
// from either one fails the test.
TEST_F(HelpTest, NothingIsOpenedOrShownWithoutAnyCopy) {
    for (const HelpCommand& c : kHelpCommands) {
        (form().*c.action)->trigger();
    }
    EXPECT_TRUE(catcher.opened.isEmpty());
    EXPECT_TRUE(dialogs->messages.empty());
}

// The guide lies in both the starting folder and the chosen one, so the URL tells whether the
// lookup really moved or merely found the only copy.
TEST_F(HelpTest, AConfirmedFileDialogMovesTheLookupToThatFolder) {
    const QString name = QString::fromLatin1(kUserGuideFile);
    writeFile(folder.file(name));
    QTemporaryDir chosen;
    writeFile(chosen.filePath(name));

    // chart.bmp is never created; the folder part of the confirmed path is what matters.
    dialogs->chooseFile(chosen.filePath(QStringLiteral("chart.bmp")));
    // The leading `::` picks the global function, since the fixture's own `dialogs` member hides
    // it here.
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

using AboutBoxTest = HelpTest;

// One row per label: the expected state of the widget with that object name. `at` is relative to
// the label's parent widget, and `hand` chooses between the pointing hand and the plain arrow.
struct LabelLook {
    const char* name;
    QPoint at;
    const char* text;  // nullptr: ours to choose, only required to be there
    int pixelSize;
    bool bold;
    bool underline;
    QColor color;
    bool hand;
};

// Underline and hand cursor go together in these rows. ProgrammingLabel has neither, although a
// click on it writes mail just as NameLabel does.
const LabelLook kLabels[] = {
    {"ProductName", {80, 8}, "Grafelto", 15, true, false, Qt::blue, false},
    {"Version", {96, 32}, "Version 1.9", 13, false, false, Qt::blue, false},
    {"Label1", {32, 56}, nullptr, 13, false, false, Qt::blue, false},
    {"KorLabel", {48, 80}, nullptr, 13, false, true, Qt::red, true},
    {"Kor2Label", {32, 96}, nullptr, 13, false, true, Qt::red, true},
    {"ProgrammingLabel", {8, 120}, "Programming:", 13, false, false, Qt::blue, false},
    {"NameLabel", {104, 120}, nullptr, 13, false, true, Qt::blue, true},
    {"DevelopmentLabel", {8, 144}, nullptr, 13, false, false, Qt::blue, false},
};

TEST_F(AboutBoxTest, LabelsHaveTheirPlacesFontsAndColours) {
    TAboutBox* box = &form().aboutBox();
    for (const LabelLook& look : kLabels) {
        SCOPED_TRACE(look.name);
        // The lookup goes by object name, so renaming a label's object breaks this even if the
        // member keeps its name. The ASSERT stops before a null label is used.
        auto* label = box->Panel1->findChild<QLabel*>(QString::fromLatin1(look.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pos(), look.at);
        if (look.text != nullptr) {
            EXPECT_EQ(label->text(), QString::fromUtf8(look.text));
        } else {
            EXPECT_FALSE(label->text().trimmed().isEmpty());
        }
        EXPECT_EQ(label->font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(label->font().pixelSize(), look.pixelSize);
        EXPECT_EQ(label->font().bold(), look.bold);
        EXPECT_EQ(label->font().underline(), look.underline);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), look.color);
        EXPECT_EQ(label->cursor().shape(), look.hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Every label shows its whole text inside the panel.
        EXPECT_TRUE(box->Panel1->rect().contains(label->geometry())) << label->text().toStdString();
        // DevelopmentLabel wraps, so its text may be wider than the label. Its fit is checked by
        // height further down instead.
        if (label != box->DevelopmentLabel) {
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        }
    }
    EXPECT_EQ(box->KorLabel->toolTip(), QStringLiteral("Go to our web page."));
    EXPECT_EQ(box->Kor2Label->toolTip(), QStringLiteral("Go to our web page."));
    EXPECT_TRUE(box->DevelopmentLabel->text().startsWith(QStringLiteral("Development:")));
    EXPECT_TRUE(box->DevelopmentLabel->wordWrap());
    EXPECT_EQ(box->DevelopmentLabel->geometry(), QRect(8, 144, 211, 48));
    // At the fixed width of 211 the wrapped text must need no more than the 48 pixels the label
    // has; longer text would be cut off.
    EXPECT_LE(box->DevelopmentLabel->heightForWidth(211), 48);
}

TEST_F(AboutBoxTest, DialogPanelIconAndButtonAreLaidOutAsDrawn) {
    TAboutBox* box = &form().aboutBox();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("About Grafelto"));
    EXPECT_EQ(box->size(), QSize(246, 257));
    // Equal minimum and maximum sizes mean that the user cannot resize the box, which keeps the
    // fixed positions below valid.
    EXPECT_EQ(box->minimumSize(), box->maximumSize());
    EXPECT_EQ(box->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(box->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(box->font().pixelSize(), 11);

    // The panel ends at y = 8 + 209 = 217, and the button starts at 220, leaving a gap of 3
    // pixels.
    EXPECT_EQ(box->Panel1->geometry(), QRect(8, 8, 225, 209));
    EXPECT_EQ(box->Panel1->bevelOuter(), BevelPanel::Bevel::Lowered);
    EXPECT_EQ(box->Panel1->bevelInner(), BevelPanel::Bevel::Raised);
    EXPECT_EQ(box->Panel1->palette().color(QPalette::Window), QColor(Qt::white));

    EXPECT_EQ(box->ProgramIcon->geometry(), QRect(8, 8, 33, 33));
    EXPECT_TRUE(box->ProgramIcon->hasScaledContents());
    EXPECT_FALSE(box->ProgramIcon->pixmap().isNull());

    EXPECT_EQ(box->OKButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(box->OKButton->geometry(), QRect(87, 220, 75, 25));
    EXPECT_TRUE(box->OKButton->isDefault());
}

// The two bevels as painted: the outer ring lowered (dark at the top left,
// light at the bottom right), the ring inside it raised (the other way round).
TEST_F(AboutBoxTest, PanelPaintsALoweredOuterAndARaisedInnerBevel) {
    BevelPanel* panel = form().aboutBox().Panel1;
    // grab() renders the widget into a pixmap, so the box need not be shown for this.
    const QImage image = panel->grab().toImage();
    const QPalette& p = panel->palette();
    // Last column and row, since pixels count from 0: a 225 by 209 image gives w = 224 and h =
    // 208. The outer ring is then at x = 0 and 224, the inner one at x = 1 and 223. The samples
    // sit 5 pixels along an edge to stay clear of the corners.
    const int w = image.width() - 1;
    const int h = image.height() - 1;
    EXPECT_EQ(image.pixel(0, 5), p.color(QPalette::Dark).rgb());
    EXPECT_EQ(image.pixel(w, 5), p.color(QPalette::Light).rgb());
    EXPECT_EQ(image.pixel(1, 5), p.color(QPalette::Light).rgb());
    EXPECT_EQ(image.pixel(w - 1, 5), p.color(QPalette::Dark).rgb());
    EXPECT_EQ(image.pixel(5, h), p.color(QPalette::Light).rgb());
    EXPECT_EQ(image.pixel(5, h - 1), p.color(QPalette::Dark).rgb());
    // A spot of bare panel: below DevelopmentLabel, whose last row is 144 + 48 - 1 = 191, and
    // above the bevel rows 207 and 208.
    EXPECT_EQ(image.pixel(100, 200), QColor(Qt::white).rgb());
}

// With no address the link still opens a bare "mailto:", and the hint says that none is set.
TEST_F(AboutBoxTest, MailLinkWritesToTheAddressOrToNoOne) {
    TAboutBox* box = &form().aboutBox();
    struct Case {
        const char* address;
        const char* url;
        const char* hint;
    };
    const Case cases[] = {
        {"grafelto@example.org", "mailto:grafelto@example.org",
         "Click to send e-mail: grafelto@example.org"},
        {"", "mailto:", "Click to send e-mail: (no address set)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        box->setMailAddress(QString::fromLatin1(c.address));
        EXPECT_EQ(box->NameLabel->toolTip(), QString::fromLatin1(c.hint));
        // "Programming:" does the same as the name.
        for (ClickLabel* label : {box->NameLabel, box->ProgrammingLabel}) {
            catcher.opened.clear();
            QTest::mouseClick(label, Qt::LeftButton);
            // This must be an ASSERT, because first() may not be called on an empty list.
            ASSERT_EQ(catcher.opened.size(), 1);
            EXPECT_EQ(catcher.opened.first().toString(), QString::fromLatin1(c.url));
            EXPECT_EQ(catcher.opened.first().scheme(), QStringLiteral("mailto"));
        }
    }
    // A right click, or a press that leaves the label, is no click.
    catcher.opened.clear();
    QTest::mouseClick(box->NameLabel, Qt::RightButton);
    QTest::mousePress(box->NameLabel, Qt::LeftButton);
    // The position is in the label's own coordinates, so (-5, -5) lies outside its top left
    // corner.
    QTest::mouseRelease(box->NameLabel, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST_F(AboutBoxTest, WebLinksOpenTheWebPageTheBuildNames) {
    TAboutBox* box = &form().aboutBox();
    // Kept so that the page can be put back at the end, after the test has replaced it twice.
    const QUrl built = box->webPage();
    // The user guide is there, but these links are not the user guide's.
    writeFile(shipped.filePath(QString::fromLatin1(kUserGuideFile)));
    const QUrl page(QStringLiteral("https://grafelto.example.org/about"));
    box->setWebPage(page);
    for (ClickLabel* label : {box->KorLabel, box->Kor2Label}) {
        catcher.opened.clear();
        QTest::mouseClick(label, Qt::LeftButton);
        // Exactly one URL per click, and it is the page set above, not the guide's file.
        EXPECT_EQ(catcher.opened, QList<QUrl>{page});
    }
    // A build that names no page: nothing opens.
    box->setWebPage(QUrl());
    catcher.opened.clear();
    QTest::mouseClick(box->KorLabel, Qt::LeftButton);
    EXPECT_TRUE(catcher.opened.isEmpty());
    box->setWebPage(built);
}

// Runs `whileShown` once the About box is up, from inside its modal loop.
void whileAboutBoxShown(TForm1& form, const std::function<void(TAboutBox*)>& whileShown) {
    TAboutBox* box = &form.aboutBox();
    bool ran = false;
    // A zero-delay timer cannot fire until an event loop runs, so this waits for the loop that
    // trigger() enters. The lambda captures locals by reference, which relies on trigger() not
    // returning until the box is closed.
    QTimer::singleShot(0, box, [&] {
        ran = true;
        whileShown(box);
    });
    // If the step above fails to close the box, the test must not hang.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, box, &QDialog::reject);
    guard.start(10000);
    form.About1->trigger();
    EXPECT_TRUE(ran);
    // A single-shot timer turns inactive once it fires, so an active guard proves that
    // `whileShown` closed the box within the 10 seconds.
    EXPECT_TRUE(guard.isActive()) << "the About box had to be closed by the guard";
    EXPECT_FALSE(box->isVisible());
}

TEST_F(AboutBoxTest, AboutShowsTheBoxModallyAndItsWaysOutCloseIt) {
    struct Way {
        const char* what;
        std::function<void(TAboutBox*)> close;
    };
    // Enter is sent to the dialog itself, not to the button; QDialog turns it into a click on the
    // default button.
    const Way ways[] = {
        {"OK", [](TAboutBox* box) { QTest::mouseClick(box->OKButton, Qt::LeftButton); }},
        {"Enter", [](TAboutBox* box) { QTest::keyClick(box, Qt::Key_Return); }},
        {"close box", [](TAboutBox* box) { box->close(); }},
    };
    // All three ways run on the same form, so each must leave About ready to be opened again.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        whileAboutBoxShown(form(), [&](TAboutBox* box) {
            EXPECT_TRUE(box->isVisible());
            EXPECT_TRUE(box->isModal());
            EXPECT_EQ(QApplication::activeModalWidget(), box);
            way.close(box);
        });
    }
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(AboutBoxTest, BoxOpensInTheMiddleOfTheScreen) {
    whileAboutBoxShown(form(), [](TAboutBox* box) {
        const QPoint centre = box->screen()->availableGeometry().center();
        // The frame is included, so the title bar counts towards the centre. The limit is on |dx|
        // + |dy|: one pixel off both ways passes, two and one does not. That leaves room for
        // rounding with odd sizes.
        EXPECT_LE((box->frameGeometry().center() - centre).manhattanLength(), 2);
        box->accept();
    });
}

}  // namespace

#include "help_about_test.moc"
