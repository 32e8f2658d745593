// Help and About: the main window's handlers.
#include <QAction>

#include "app/about_box.h"
#include "app/form1.h"
#include "app/help_documents.h"
#include "platform/error_report.h"

void TForm1::UserGuide1Click() {
    openHelpDocument(QString::fromLatin1(kUserGuideFile));
}

void TForm1::HowGrafeltoWorks1Click() {
    openHelpDocument(QString::fromLatin1(kHowItWorksFile));
}

void TForm1::About1Click() {
    AboutBox->exec();
}

void TForm1::wireHelpCommands() {
    connect(UserGuide1, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::UserGuide1Click));
    connect(HowGrafeltoWorks1, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::HowGrafeltoWorks1Click));
    connect(About1, &QAction::triggered, this, ErrorReport::guarded(this, &TForm1::About1Click));
    for (QAction* action : {UserGuide1, HowGrafeltoWorks1, About1}) {
        action->setEnabled(true);
    }
}
