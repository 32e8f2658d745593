/*
 * Builds the fixed-size About box in its constructor, from a bevelled white panel of labels and an
 * OK button below it, and answers clicks on its links. The small helpers at the top give the
 * labels a common look, and the link labels are then restyled on top of that. Clicks reach two
 * handlers, which hand the stored web page or a mail link to the desktop. The mail address also
 * feeds a tooltip, so the labels must exist before it is set.
 */
#include "app/about_box.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/bevel_panel.h"
#include "app/click_label.h"
#include "app/help_documents.h"
#include "app/icons.h"
#include "platform/error_report.h"

namespace {

QFont arial(int pixelHeight, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

// Changes one colour in a copy of the label's palette, so the other colours stay as they were.
void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A label of the panel at (x, y), as wide as its text, in blue Arial 13.
template <typename Label>
Label* panelLabel(QWidget* panel, const char* name, const QString& text, int x, int y) {
    // The panel becomes the label's Qt parent and deletes it with itself. The type can be any
    // label with a (text, parent) constructor, which lets plain and clickable labels share this
    // code.
    auto* label = new Label(text, panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(arial(13));
    setTextColor(label, Qt::blue);
    // The size is taken from the font in force now; a caller that changes the font afterwards has
    // to call adjustSize again, as is done for the product name.
    label->adjustSize();
    label->move(x, y);
    return label;
}

// Underlined, with the hand pointer: the label is a link.
void makeLink(QLabel* label, const QString& hint) {
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->adjustSize();
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(hint);
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Grafelto"));
    setFixedSize(246, 257);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Panel1 = new BevelPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAccessibleName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 225, 209);
    Panel1->setBevels(BevelPanel::Bevel::Lowered, BevelPanel::Bevel::Raised);
    Panel1->setPalette(white);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setAccessibleName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 33, 33);
    ProgramIcon->setPixmap(commandIcon(CommandIcon::Program).pixmap(32, 32));
    ProgramIcon->setScaledContents(true);

    // The helper sized this label for 13-pixel text, so it is measured again after the larger bold
    // font is set, or the name would be cut off.
    ProductName = panelLabel<QLabel>(Panel1, "ProductName", QStringLiteral("Grafelto"), 80, 8);
    ProductName->setFont(arial(15, true));
    ProductName->adjustSize();
    Version = panelLabel<QLabel>(Panel1, "Version", QStringLiteral("Version 1.9"), 96, 32);
    Label1 =
        panelLabel<QLabel>(Panel1, "Label1", QStringLiteral("Dec 2026 \u2013 Dec 2026"), 32, 56);

    // Department and institution: both lead to the documentation shipped
    // with the program, which is the project's home for its users.
    const QString webHint = QStringLiteral("Go to our web page.");
    KorLabel = panelLabel<ClickLabel>(Panel1, "KorLabel", QStringLiteral("Grafelto documentation"),
                                      48, 80);
    Kor2Label =
        panelLabel<ClickLabel>(Panel1, "Kor2Label", QStringLiteral("The Grafelto project"), 32, 96);
    // Red replaces the blue that panelLabel gave both labels, and both clicks lead to the same
    // handler.
    for (ClickLabel* label : {KorLabel, Kor2Label}) {
        setTextColor(label, Qt::red);
        makeLink(label, webHint);
        connect(label, &ClickLabel::clicked, this,
                ErrorReport::guarded(this, &TAboutBox::KorLabelClick));
    }

    ProgrammingLabel =
        panelLabel<ClickLabel>(Panel1, "ProgrammingLabel", QStringLiteral("Programming:"), 8, 120);
    NameLabel =
        panelLabel<ClickLabel>(Panel1, "NameLabel", QStringLiteral("Grafelto team"), 104, 120);
    // The hint stays empty here because setMailAddress, called at the end of the constructor,
    // fills it in.
    makeLink(NameLabel, QString());
    connect(ProgrammingLabel, &ClickLabel::clicked, this,
            ErrorReport::guarded(this, &TAboutBox::NameLabelClick));
    connect(NameLabel, &ClickLabel::clicked, this,
            ErrorReport::guarded(this, &TAboutBox::NameLabelClick));

    // Made without panelLabel because this text wraps: it needs a fixed box, here 211 by 48
    // pixels, where the helper would size the label to its text.
    DevelopmentLabel =
        new QLabel(QStringLiteral("Development: the Grafelto developers, December 2026."), Panel1);
    DevelopmentLabel->setObjectName(QStringLiteral("DevelopmentLabel"));
    DevelopmentLabel->setFont(arial(13));
    setTextColor(DevelopmentLabel, Qt::blue);
    DevelopmentLabel->setWordWrap(true);
    DevelopmentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    DevelopmentLabel->setGeometry(8, 144, 211, 48);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(87, 220, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // These come last: setMailAddress writes to NameLabel, which is null until the labels above
    // are made. Both macros must expand to string literals for QStringLiteral.
    setMailAddress(QStringLiteral(GRAFELTO_MAIL_ADDRESS));
    setWebPage(QUrl(QStringLiteral(GRAFELTO_WEB_PAGE)));
}

TAboutBox::~TAboutBox() = default;

// Keeps the address for the next click and the tooltip in step with it, so the address should be
// changed only through here.
void TAboutBox::setMailAddress(const QString& address) {
    mailAddress_ = address;
    // Without an address the link still opens a new message, and the hint
    // says that no recipient will be filled in.
    NameLabel->setToolTip(QStringLiteral("Click to send e-mail: ") +
                          (address.isEmpty() ? QStringLiteral("(no address set)") : address));
}

// The address is set as a path rather than parsed as part of a link, so a character such as '?'
// stays in the address instead of starting a query. An empty address gives just "mailto:".
QUrl TAboutBox::mailUrl(const QString& address) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    return url;
}

void TAboutBox::NameLabelClick() {
    QDesktopServices::openUrl(mailUrl(mailAddress_));
}

void TAboutBox::KorLabelClick() {
    // A build that names no page has nowhere to go.
    if (webPage_.isValid() && !webPage_.isEmpty()) {
        QDesktopServices::openUrl(webPage_);
    }
}

// Runs at each show, so a box the user dragged away is centred again the next time.
void TAboutBox::showEvent(QShowEvent* event) {
    // The box opens in the middle of the screen, not over its owner.
    if (const QScreen* s = screen()) {
        // The frame, title bar included, is what gets centred, and move() also takes the frame's
        // corner. With a 1920 by 1080 area at the origin and a 246 by 257 frame, the corner lands
        // at (837, 411).
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    // Called after the move, because QDialog places a dialog itself only when it has not been
    // moved yet.
    QDialog::showEvent(event);
}
