/*
 * Turns the argument list into one action with its files and output folder, or into a refusal with
 * a message, and separately gives files whose names are not valid text a path that can be opened.
 * The parser walks the list once, gathering flags, and returns at the first argument it cannot
 * accept. Only after the walk does it choose the action, so the options may stand in any order.
 * The file name part works on raw bytes and reaches such files through symbolic links.
 */
#include "app/command_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <unistd.h>

#include "platform/errors.h"

namespace {

// The flag decides whether the parser skips the following argument: set wrongly, a value would be
// taken for a file, or a file swallowed as a value.
struct QtOption {
    const char* name;
    bool takesValue;
};

// The options QGuiApplication and QApplication take out of the command line
// themselves, with one dash as Qt writes them (Qt also accepts two).
constexpr std::array<QtOption, 20> kQtOptions = {{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"style", true},
    {"stylesheet", true},
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"name", true},
    {"session", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
}};

// The Qt option an argument names ("-style", "--style" or "-style=x"), if any.
const QtOption* qtOption(const QString& argument, bool& valueAttached) {
    // For "--style=x" two dashes are dropped, the name is cut at the '=' to "style", and
    // valueAttached tells the caller not to skip the next argument.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    valueAttached = false;
    const qsizetype equals = name.indexOf(u'=');
    if (equals >= 0) {
        name.truncate(equals);
        valueAttached = true;
    }
    for (const QtOption& o : kQtOptions) {
        if (name == QLatin1String(o.name)) {
            return &o;
        }
    }
    return nullptr;
}

// Starts from a fresh result, so files and options gathered before the error are not passed on.
CommandLine refuse(const QString& why) {
    CommandLine c;
    c.action = CommandLine::Action::Refuse;
    c.error = QStringLiteral("grafelto: %1 (see grafelto --help)\n").arg(why);
    return c;
}

}  // namespace

// Expects the list without the program's name, since the first entry is treated like the rest.
CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine result;
    bool help = false;
    bool version = false;
    // --digitize takes many files wherever it stands among the options.
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    // Looked up before the walk because a second file is refused as soon as it is met: in "a.png
    // b.png --digitize" the option comes too late otherwise. After "--" the same word is a file
    // name.
    const bool digitize =
        arguments.mid(0, end < 0 ? arguments.size() : end).contains(QStringLiteral("--digitize"));
    bool output = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // A lone "-" counts as a file name, and so does everything after "--", even if it starts
        // with a dash.
        const bool isOption = !optionsEnded && a.size() > 1 && a.startsWith(u'-');
        if (!isOption) {
            if (a.isEmpty()) {
                return refuse(QStringLiteral("the file name is empty"));
            }
            result.files << a;
            if (result.files.size() > 1 && !digitize) {
                return refuse(QStringLiteral("one file at a time: '%1' is a second file").arg(a));
            }
            continue;
        }
        if (a == u"--") {
            optionsEnded = true;
        } else if (a == u"--help" || a == u"-h") {
            help = true;
        } else if (a == u"--version") {
            version = true;
        } else if (a == u"--digitize") {
            continue;
        } else if (a == u"--output" || a.startsWith(QLatin1String("--output="))) {
            if (a == u"--output") {
                if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                    return refuse(QStringLiteral("the option '--output' needs a folder"));
                }
                // Steps over the folder, so that the loop does not count it as a file.
                result.outputDir = arguments[++i];
            } else {
                // Nine is the length of "--output=", so "--output=out" leaves "out"; with nothing
                // after the '=' the check below refuses it.
                result.outputDir = a.mid(9);
            }
            if (result.outputDir.isEmpty()) {
                return refuse(QStringLiteral("the option '--output' needs a folder"));
            }
            output = true;
        } else {
            bool valueAttached = false;
            const QtOption* qt = qtOption(a, valueAttached);
            if (qt == nullptr) {
                return refuse(QStringLiteral("unknown option '%1'").arg(a));
            }
            // Qt's options are only recognised, not stored. In "-style fusion a.png" the word
            // "fusion" is skipped and a.png remains the file; "-style=fusion" skips nothing.
            if (qt->takesValue && !valueAttached) {
                if (i + 1 >= arguments.size()) {
                    return refuse(QStringLiteral("the option '%1' needs a value").arg(a));
                }
                ++i;
            }
        }
    }
    // Help wins over version, and both win over the checks below, so "--help --output DIR" is not
    // refused for lacking --digitize. An unknown option has already been refused by now.
    if (help) {
        result.action = Action::Help;
    } else if (version) {
        result.action = Action::Version;
    } else if (digitize) {
        if (result.files.isEmpty()) {
            return refuse(QStringLiteral("--digitize needs at least one picture"));
        }
        if (output && !QFileInfo(result.outputDir).isDir()) {
            return refuse(QStringLiteral("the output folder '%1' does not exist").arg(result.outputDir));
        }
        result.action = Action::Digitize;
    } else if (output) {
        return refuse(QStringLiteral("--output goes with --digitize"));
    }
    // value(0) gives an empty string when no file was named, where indexing an empty list would be
    // an error.
    result.file = result.files.value(0);
    return result;
}

QString CommandLine::usage() {
    return QStringLiteral(
        "Usage: grafelto [FILE]\n"
        "       grafelto --digitize FILE... [--output DIR]\n"
        "       grafelto --help | --version\n"
        "Turns a picture of a plotted graph into numbers.\n"
        "\n"
        "  FILE          a picture to open (BMP, JPEG, PNG, PDF, SVG; TIFF, GIF, WebP\n"
        "                read only), or a project file whose name ends in .ppr\n"
        "  --digitize    read each picture's axes and curves without a window and\n"
        "                write NAME.csv (all curves) beside it; one line per file\n"
        "  --output DIR  write the CSV files into DIR instead\n"
        "  --help        print this help and end\n"
        "  --version     print the version and end\n"
        "\n"
        "Exit codes of --digitize: 0 every file digitized, 1 some failed, 2 bad arguments.\n");
}

QString CommandLine::versionLine() {
    return QStringLiteral("grafelto " GRAFELTO_VERSION "\n");
}

namespace {

// Bytes that do not decode become replacement characters and encode back differently, so only a
// name that survives the round trip can be held in a QString and still open the file.
bool isText(const QByteArray& bytes) {
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

}  // namespace

// A name that is valid text is returned decoded, with no link made. Otherwise the result is a path
// inside linkFolder, which must outlast the use of the file.
QString reachableFileName(const QByteArray& raw, const QString& linkFolder) {
    if (isText(raw)) {
        return QFile::decodeName(raw);
    }
    QByteArray absolute = raw;
    // A symbolic link's relative target is resolved from the link's own folder, not the current
    // one, so the name is made absolute first.
    if (!absolute.startsWith('/')) {
        QByteArray cwd(4096, '\0');
        if (::getcwd(cwd.data(), std::size_t(cwd.size())) != nullptr) {
            absolute = QByteArray(cwd.constData()) + '/' + raw;
        }
    }
    const qsizetype slash = absolute.lastIndexOf('/');
    // Keeps at least one character, so that for a file directly under the root the folder is "/"
    // and not empty.
    const QByteArray folder = absolute.left(std::max<qsizetype>(slash, 1));
    const QByteArray name = absolute.mid(slash + 1);
    QDir().mkpath(linkFolder);
    const auto link = [&](const QByteArray& target, const QString& as) {
        QString path = linkFolder + u'/' + as;
        ::unlink(QFile::encodeName(path).constData());
        // The link goes to the raw bytes, while its own name is valid text. An existing entry of
        // that name is removed first, because symlink does not replace one.
        if (::symlink(target.constData(), QFile::encodeName(path).constData()) != 0) {
            throw GrafeltoError(
                QStringLiteral("The file \"%1\" cannot be opened: its name is not valid text, "
                               "and no link to it could be made.")
                    .arg(QFile::decodeName(raw)));
        }
        return path;
    };
    // The link leads to the whole folder, so a project's companion files beside it can be reached
    // as well.
    if (isText(name)) {
        // Only the folder's name is not text: the file keeps its own name.
        return link(folder, QStringLiteral("folder")) + u'/' + QFile::decodeName(name);
    }
    QString clean = QFile::decodeName(name);
    // The link's name stays close to the real one and keeps its ending: a single bad byte in
    // "pl?t.png" gives "pl_t.png".
    clean.replace(QChar::ReplacementCharacter, u'_');
    // A link reaches one file only, so a project, which needs its companions, is refused here
    // before any link is made.
    if (clean.endsWith(QLatin1String(".ppr"))) {
        throw GrafeltoError(
            QStringLiteral("The project \"%1\" cannot be opened: its name is not valid text, so "
                           "the names of its companion files cannot be made from it. Rename the "
                           "project's files first.")
                .arg(QFile::decodeName(raw)));
    }
    return link(absolute, clean);
}
