#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where the two help documents are found. A copy in the working folder wins,
// as it always has; without one, the copy shipped with the program is used.

inline constexpr char kUserGuideFile[] = "grafelto_help.pdf";
inline constexpr char kHowItWorksFile[] = "How_Grafelto_Works.pdf";

// The folders that may hold the copies shipped with a program living in
// `programDir`: the documentation folder of an installation, then the
// documentation output folder of a build tree (the program and the tests
// sit one level below the build folder).
QStringList docFoldersBeside(const QString& programDir);

// The absolute path of the first regular file called `name` in `folders`;
// empty when there is none.
QString findInFolders(const QString& name, const QStringList& folders);

// The absolute path of `name` (a bare file name) to open: the working
// folder's copy when it is a regular file there, otherwise the first regular
// file of that name in `folders`. Empty when there is none.
QString locateHelpDocument(const QString& name, const QStringList& folders);

// The folders searched after the working folder: docFoldersBeside() the
// running program, unless tests have put folders of their own in place.
QStringList shippedDocFolders();

// Replaces the shipped folders for tests; nullopt puts the program's own back.
void overrideShippedDocFolders(std::optional<QStringList> folders);

// Asks the desktop to open the file at `path` with its default program. The
// answer is not examined: the desktop reports its own failures. An empty
// path opens nothing.
void openWithDesktop(const QString& path);

// Opens the help document `name` (kUserGuideFile or kHowItWorksFile), found
// by locateHelpDocument() in the shipped folders; nothing when there is none.
void openHelpDocument(const QString& name);
