#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;

class BevelPanel;
class ClickLabel;

// The About box: a fixed dialog created at start-up and shown modally. Its
// two kinds of link open the maker's web page and a new e-mail.
class TAboutBox final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAboutBox)
public:
    explicit TAboutBox(QWidget* parent);
    ~TAboutBox() override;

    BevelPanel* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Label1 = nullptr;
    ClickLabel* KorLabel = nullptr;
    ClickLabel* Kor2Label = nullptr;
    ClickLabel* ProgrammingLabel = nullptr;
    ClickLabel* NameLabel = nullptr;
    QLabel* DevelopmentLabel = nullptr;
    QPushButton* OKButton = nullptr;

    // The address the mail link writes to; set when the program is built,
    // empty for a new message with no recipient.
    QString mailAddress() const { return mailAddress_; }
    void setMailAddress(const QString& address);

    // The mail link for `address`: "mailto:" followed by the address.
    static QUrl mailUrl(const QString& address);

    // The programmer's name and "Programming:": a new e-mail.
    void NameLabelClick();
    // The web page the department and institution links open; set when the
    // program is built, empty when it names none.
    QUrl webPage() const { return webPage_; }
    void setWebPage(const QUrl& page) { webPage_ = page; }

    // The department and the institution: the maker's web page.
    void KorLabelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString mailAddress_;
    QUrl webPage_;
};
