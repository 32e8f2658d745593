#pragma once

#include <QString>

#include "platform/bitmap.h"
#include "workspace/picture_kind.h"
#include "workspace/picture_source.h"

class CalibrationSession;
class ProjectCommands;
class WorkDocument;

// Opening a picture into the work (from the open dialog, the clipboard, a
// drop or the command line) and saving the picture on display.
class ImageCommands final {
public:
    ImageCommands(WorkDocument& document, CalibrationSession& calibration);

    // File > Open Image File: the open dialog, then open().
    void FileOpen1Execute();
    // Opens the BMP or JPEG at `path`. The picture is read in full before
    // anything changes, so a file that cannot be read leaves the picture,
    // the points and the calibration as they were. A calibration in force is
    // kept or dropped as the user answers.
    void FileOpen1Accept(const QString& path);
    // Shows a picture read in full as the new piece of work, named `name`
    // in the status bar (a path, or "Clipboard").
    void showOpenedPicture(Bitmap picture, const QString& name);

    // Edit > Paste Image, with what the clipboard offers: a file opens as
    // from the open dialog (its folder becomes the working folder), picture
    // data opens as "Clipboard", and anything else is answered with a
    // message.
    void editPasteImageExecute(const PictureSource::Offer& offer);
    // Opens a file named outside the dialogs (a drop, the command line),
    // resolved against the working folder, whose folder then becomes the
    // working one: a project through `projects` when the name ends in
    // ".ppr", a picture otherwise.
    void openNamedFile(const QString& path, ProjectCommands& projects);

    // File > Save Image As: the save dialog, then save().
    void ImageFileSaveAsExecute();
    // Saves the picture in the format of filter `filterIndex` (2: JPEG,
    // otherwise BMP), whatever the name's extension.
    void ImageFileSaveAsAccept(const QString& path, int filterIndex);

private:
    // A PDF page or an SVG picture: asks for the page (of a PDF of several)
    // and the resolution, then renders it over white as the picture.
    void openPage(const QString& path, PictureKind kind);

    WorkDocument& document_;
    CalibrationSession& calibration_;
};
