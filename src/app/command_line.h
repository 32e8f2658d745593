#pragma once

#include <QString>
#include <QStringList>

// What the program is asked to do by its command line: `grafelto [FILE]`,
// `grafelto --digitize FILE... [--output DIR]`, `grafelto --help` or
// `grafelto --version`. The options Qt reads itself
// (-platform, -style, ...) are let through for it.
class CommandLine final {
public:
    enum class Action {
        Run,      // open the windows, and FILE when one is named
        Help,     // print the usage and end
        Version,  // print the version and end
        Digitize, // digitize `files` without a window, CSVs into `outputDir`
        Refuse,   // print `error` on stderr and end with exit code 2
    };

    // Exit code of a refused command line.
    static constexpr int kUsageError = 2;

    // Parses the arguments after the program's name. "--" ends the options,
    // so that a file whose name starts with "-" can be named.
    static CommandLine parse(const QStringList& arguments);

    // The short usage that --help prints, ending in a line break.
    static QString usage();
    // The line that --version prints, ending in a line break.
    static QString versionLine();

    Action action = Action::Run;
    QString file;   // the file to open at start (Run), or empty
    QStringList files;  // the pictures to digitize (Digitize)
    QString outputDir;  // where their CSVs go; empty: beside each picture
    QString error;  // one line for stderr (Refuse), ending in a line break
};

// A name from the command line as the program can reach it. The program's
// paths are text, and a file name that is not valid text in the system's
// encoding (bytes that are not UTF-8) would be mangled on the way; such a
// file is reached through a link with a text name in `linkFolder` (a folder
// of the program's own): a link to its folder when only the folder's name
// is not text, else a link to the picture itself under a cleaned name.
// Returns the name given when it is text, which is nearly always. A project
// whose own name is not text cannot name its companions: that throws
// GrafeltoError with a message for the user.
QString reachableFileName(const QByteArray& raw, const QString& linkFolder);
