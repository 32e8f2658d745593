// Opening and saving the picture: the main window's handlers.
#include <QAction>

#include "app/form1.h"
#include "platform/error_report.h"

// Both commands are enabled here and run through ErrorReport::guarded, so the handlers below need
// no try blocks of their own.
void TForm1::wireImageCommands() {
    FileOpen1->setEnabled(true);
    connect(FileOpen1, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::FileOpen1Execute));
    ImageFileSaveAs->setEnabled(true);
    connect(ImageFileSaveAs, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::ImageFileSaveAsExecute));
}

void TForm1::FileOpen1Execute() {
    images.FileOpen1Execute();
}

void TForm1::FileOpen1Accept(const QString& path) {
    images.FileOpen1Accept(path);
}

void TForm1::ImageFileSaveAsExecute() {
    images.ImageFileSaveAsExecute();
}

void TForm1::ImageFileSaveAsAccept(const QString& path, int filterIndex) {
    images.ImageFileSaveAsAccept(path, filterIndex);
}

// The bitmap comes in by value and is moved on, so a caller passing a temporary causes no copy in
// this method; `picture` must not be read after the move.
void TForm1::showOpenedPicture(Bitmap picture, const QString& name) {
    images.showOpenedPicture(std::move(picture), name);
}
