#pragma once

#include <QKeySequence>
#include <QList>

#include <span>

class QAction;
class QMenu;
class TForm1;

// One command of a menu in one row: where the main window keeps its action,
// the action's object name, the menu text with its key letter, its
// shortcuts and its handler. A row without an action is a separator. The
// rows make the actions (disabled until wired) and put them into their menu
// in order; once the window is wired, each is connected to its handler
// inside the error report and enabled. A new command of a group is one more
// row.
struct CommandRow {
    QAction* TForm1::*action = nullptr;
    const char* name = nullptr;
    const char* text = nullptr;
    QList<QKeySequence> keys;
    void (TForm1::*handler)() = nullptr;
};

void addCommands(TForm1& form, QMenu& menu, std::span<const CommandRow> rows);
void wireCommands(TForm1& form, std::span<const CommandRow> rows);
