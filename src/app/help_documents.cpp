/*
 * Finds a help document and hands it to the desktop to open. The search tries the working folder
 * first, then the shipped folders in order, and stops at the first regular file. The shipped
 * folders are worked out from the program's own place unless an override is set. An empty path
 * means "not found" throughout and ends in nothing being opened.
 */
#include "app/help_documents.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// An override holding an empty list still counts as set: no shipped folder is then searched.
std::optional<QStringList>& overriddenFolders() {
    static std::optional<QStringList> folders;
    return folders;
}

// Only a regular file (or a link to one) is handed to the desktop: a folder
// or a device that happens to carry the document's name is passed over.
QString regularFile(const QDir& folder, const QString& name) {
    const QFileInfo info(folder.filePath(name));
    return info.isFile() ? info.absoluteFilePath() : QString();
}

}  // namespace

QStringList docFoldersBeside(const QString& programDir) {
    const QDir dir(programDir);
    // Paths are only put together here, not checked: for /opt/x/bin the second is /opt/x/docs.
    return {
        QDir::cleanPath(dir.filePath(QStringLiteral(GRAFELTO_DOC_RELDIR))),
        QDir::cleanPath(dir.filePath(QStringLiteral("../docs"))),
    };
}

QString findInFolders(const QString& name, const QStringList& folders) {
    for (const QString& folder : folders) {
        QString path = regularFile(QDir(folder), name);
        if (!path.isEmpty()) {
            return path;
        }
    }
    return {};
}

QString locateHelpDocument(const QString& name, const QStringList& folders) {
    const QString here = regularFile(QDir::current(), name);
    return here.isEmpty() ? findInFolders(name, folders) : here;
}

QStringList shippedDocFolders() {
    if (overriddenFolders()) {
        return *overriddenFolders();
    }
    return docFoldersBeside(QCoreApplication::applicationDirPath());
}

void overrideShippedDocFolders(std::optional<QStringList> folders) {
    overriddenFolders() = std::move(folders);
}

void openWithDesktop(const QString& path) {
    if (!path.isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}

void openHelpDocument(const QString& name) {
    openWithDesktop(locateHelpDocument(name, shippedDocFolders()));
}
