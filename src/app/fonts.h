#pragma once

#include <thread>

// The windows name the typefaces of the desktop they were first drawn for
// (MS Sans Serif, Tahoma, Arial, Times New Roman). Each is mapped to a
// face that every Debian machine with fonts-dejavu-core has.
void installFontSubstitutions();

// The first text a window measures waits for the desktop's font
// configuration to be read (a few milliseconds of parsing its files) and
// for Qt to list the fonts. Both are started on threads of their own while
// the program starts, so that the windows find them done:
//
// - FontConfigReading, made before the application object, reads the
//   configuration (fontconfig's own start, which is safe on any thread and
//   done once however many threads ask);
// - FontListing, made once the application object exists, has Qt list the
//   fonts (Qt's font database may be used from any thread).
//
// Each waits for its thread as it goes, so FontListing must go before the
// application object does.
class FontConfigReading final {
public:
    FontConfigReading();
    ~FontConfigReading();
    FontConfigReading(const FontConfigReading&) = delete;
    FontConfigReading& operator=(const FontConfigReading&) = delete;

private:
    std::thread thread_;
};

class FontListing final {
public:
    FontListing();
    ~FontListing();
    FontListing(const FontListing&) = delete;
    FontListing& operator=(const FontListing&) = delete;

private:
    std::thread thread_;
};
