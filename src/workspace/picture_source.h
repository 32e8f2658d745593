#pragma once

#include <QImage>
#include <QString>

class QMimeData;

// Where a picture handed over by the clipboard or a drop comes from, and
// which command opens a file named outside the open dialogs.
namespace PictureSource {

// What the clipboard or a drop holds, in the order it is taken: one local
// file (its full path), else picture data, else nothing usable. A file comes
// first because a file manager that copies a picture file may also offer a
// smaller preview of it as picture data.
struct Offer {
    enum class Kind { Nothing, File, Image };
    Kind kind = Kind::Nothing;
    QString path;
    QImage image;
};

// `allowImage`: picture data is taken too (the clipboard; a drop takes files
// only). More than one file is nothing usable: which one would be meant?
Offer fromMimeData(const QMimeData* mime, bool allowImage);

// Which command opens a named file: a project when its name ends in ".ppr",
// a picture otherwise (whose open refuses what is not a picture).
enum class Opener { Picture, Project };
Opener openerFor(const QString& path);

// The absolute form of a path given on the command line or in a drop, and
// makes its folder the working folder, as confirming a file dialog does, so
// that a project's companion files are found beside it.
QString enterFolderOf(const QString& path);

}  // namespace PictureSource
