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
// - readFontConfiguration, started before the application object: the
//   configuration (fontconfig's own start, which is safe on any thread and
//   done once however many threads ask);
// - listFonts, started once the application object exists: Qt's list of
//   the fonts and the faces that stand in for the main window's (Qt's font
//   database may be used from any thread).
void readFontConfiguration();
void listFonts();

// Runs `work` on a thread of its own and waits for it as it goes; one that
// uses the application object must go before it does.
class StartingWork final {
public:
    explicit StartingWork(void (*work)()) : thread_(work) {}
    ~StartingWork() { thread_.join(); }
    StartingWork(const StartingWork&) = delete;
    StartingWork& operator=(const StartingWork&) = delete;

private:
    std::thread thread_;
};
