/*
 * Turns rows of a command table into menu entries in two passes: addCommands makes each action,
 * disabled, and stores it in the window's own member, and wireCommands later reads that member
 * back, connects it and enables it, so the same rows must go through addCommands first.
 */
#include "app/command_table.h"

#include <QAction>
#include <QMenu>

#include "app/form1.h"
#include "platform/error_report.h"

void addCommands(TForm1& form, QMenu& menu, std::span<const CommandRow> rows) {
    for (const CommandRow& row : rows) {
        if (row.action == nullptr) {
            menu.addSeparator();
            continue;
        }
        auto* action = new QAction(QString::fromUtf8(row.text), &form);
        action->setObjectName(QString::fromLatin1(row.name));
        action->setShortcuts(row.keys);
        action->setEnabled(false);
        form.*row.action = action;
        menu.addAction(action);
    }
}

void wireCommands(TForm1& form, std::span<const CommandRow> rows) {
    for (const CommandRow& row : rows) {
        if (row.action == nullptr) {
            continue;
        }
        QAction* action = form.*row.action;
        QObject::connect(action, &QAction::triggered, &form,
                         ErrorReport::guarded(&form, row.handler));
        action->setEnabled(true);
    }
}
