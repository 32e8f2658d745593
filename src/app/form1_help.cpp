// Help and About: the main window's handlers.
#include <QAction>

#include "app/about_box.h"
#include "app/command_table.h"
#include "app/form1.h"
#include "app/help_documents.h"
#include "platform/error_report.h"

// Opens the two help documents and the About box, all reached through one command table that
// wireHelpCommands hands to wireCommands.
void TForm1::UserGuide1Click() {
    openHelpDocument(QString::fromLatin1(kUserGuideFile));
}

void TForm1::HowGrafeltoWorks1Click() {
    openHelpDocument(QString::fromLatin1(kHowItWorksFile));
}

TAboutBox& TForm1::aboutBox() {
    // Created on first use and then kept for later calls; the window is its parent and deletes it.
    if (AboutBox == nullptr) {
        AboutBox = new TAboutBox(this);
    }
    return *AboutBox;
}

void TForm1::About1Click() {
    // exec() is modal and returns only when the box is closed.
    aboutBox().exec();
}

std::span<const CommandRow> TForm1::helpCommands() {
    // Static, so the rows outlive the returned span.
    static const CommandRow rows[] = {
        {&TForm1::UserGuide1, "UserGuide1", "&User Guide", {}, &TForm1::UserGuide1Click},
        {&TForm1::HowGrafeltoWorks1, "HowGrafeltoWorks1", "&How Grafelto Works", {},
         &TForm1::HowGrafeltoWorks1Click},
        {},
        {&TForm1::About1, "About1", "&About Grafelto", {}, &TForm1::About1Click},
    };
    return rows;
}

void TForm1::wireHelpCommands() {
    wireCommands(*this, helpCommands());
}
