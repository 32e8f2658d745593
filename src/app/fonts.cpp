#include "app/fonts.h"

#include <QFont>

void installFontSubstitutions() {
    const QString sans = QStringLiteral("DejaVu Sans");
    const QString serif = QStringLiteral("DejaVu Serif");
    for (const char* name : {"MS Sans Serif", "Tahoma", "Arial", "Symbol"}) {
        QFont::insertSubstitution(QString::fromLatin1(name), sans);
    }
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), serif);
}
