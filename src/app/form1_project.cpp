// Project files: the main window's handlers.
#include <QAction>

#include "app/form1.h"
#include "platform/error_report.h"

// The two project commands go through guarded handlers, as the picture commands do.
void TForm1::wireProjectCommands() {
    FileProjectOpen->setEnabled(true);
    connect(FileProjectOpen, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::FileProjectOpenExecute));
    ProjectSaveAs->setEnabled(true);
    connect(ProjectSaveAs, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::ProjectSaveAsExecute));
}

void TForm1::ProjectSaveAsExecute() {
    projects.ProjectSaveAsExecute();
}

// Only forwards the path. An error thrown by `projects` passes through to the caller, because the
// guard sits on the menu connections and not in this method.
void TForm1::ProjectSaveAsAccept(const QString& path) {
    projects.ProjectSaveAsAccept(path);
}

void TForm1::FileProjectOpenExecute() {
    projects.FileProjectOpenExecute();
}

void TForm1::FileProjectOpenAccept(const QString& path) {
    projects.FileProjectOpenAccept(path);
}
