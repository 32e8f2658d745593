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

FontConfigReading::FontConfigReading() {
    // Qt's GUI library brings fontconfig in; its start is looked up rather
    // than linked, so a Qt that draws text another way finds nothing to do.
    using Start = int (*)();
    const auto start = reinterpret_cast<Start>(::dlsym(RTLD_DEFAULT, "FcInit"));
    if (start != nullptr) {
        thread_ = std::thread([start] { start(); });
    }
}

FontConfigReading::~FontConfigReading() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

FontListing::FontListing()
    : thread_([] {
          (void)QFontDatabase::families();
          // Loading a face first finds the faces that stand in for its
          // missing characters, which Qt keeps for every thread: found here
          // for the faces of the main window's first text, the window finds
          // them ready.
          for (const char* name : {"MS Sans Serif", "Tahoma", "Symbol"}) {
              QFont font(QString::fromLatin1(name));
              font.setPixelSize(11);
              (void)QFontMetrics(font).height();
          }
      }) {}

FontListing::~FontListing() {
    thread_.join();
}
