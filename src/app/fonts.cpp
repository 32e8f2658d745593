#include "app/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <dlfcn.h>

void installFontSubstitutions() {
    const QString sans = QStringLiteral("DejaVu Sans");
    const QString serif = QStringLiteral("DejaVu Serif");
    for (const char* name : {"MS Sans Serif", "Tahoma", "Arial", "Symbol"}) {
        QFont::insertSubstitution(QString::fromLatin1(name), sans);
    }
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), serif);
}

void readFontConfiguration() {
    // Qt's GUI library brings fontconfig in; its start is looked up rather
    // than linked, so a Qt that draws text another way finds nothing to do.
    using Start = int (*)();
    if (const auto start = reinterpret_cast<Start>(::dlsym(RTLD_DEFAULT, "FcInit"))) {
        start();
    }
}

void listFonts() {
    (void)QFontDatabase::families();
    // Loading a face first finds the faces that stand in for its missing
    // characters, which Qt keeps for every thread: found here for the faces
    // of the main window's first text, the window finds them ready.
    for (const char* name : {"MS Sans Serif", "Tahoma", "Symbol"}) {
        QFont font(QString::fromLatin1(name));
        font.setPixelSize(11);
        (void)QFontMetrics(font).height();
    }
}
