#include "analysis/text_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "platform/errors.h"

namespace {

using NewReader = TextReader* (*)();

// The recogniser's module: beside the installed program, in its library
// folder; or, for a program run from the build tree (the tests and
// benchmarks), where the build puts it.
QString modulePath() {
    const QDir program(QCoreApplication::applicationDirPath());
    const QString installed = QDir::cleanPath(program.filePath(QStringLiteral(GRAFELTO_MODULE_RELDIR)));
    const QString name = QStringLiteral("grafelto_ocr.so");
    if (QFileInfo::exists(QDir(installed).filePath(name))) {
        return QDir(installed).filePath(name);
    }
    const QString built = QStringLiteral(GRAFELTO_MODULE_BUILD_DIR);
    if (QDir::cleanPath(program.absolutePath()).startsWith(QStringLiteral(GRAFELTO_BUILD_ROOT) + u'/')) {
        return QDir(built).filePath(name);
    }
    return QDir(installed).filePath(name);
}

}  // namespace

std::unique_ptr<TextReader> makeTesseractReader() {
    // Loaded once and kept for the rest of the session.
    static QLibrary module(modulePath());
    static const NewReader create = [] {
        return module.load() ? reinterpret_cast<NewReader>(module.resolve("grafelto_new_text_reader")) : nullptr;
    }();
    if (create == nullptr) {
        throw GrafeltoError(QStringLiteral("The text recogniser could not start: its module is missing "
                                           "(%1).")
                                .arg(module.errorString()));
    }
    std::unique_ptr<TextReader> reader(create());
    if (!reader) {
        throw GrafeltoError(QStringLiteral(
            "The text recogniser could not start: its English data is not installed "
            "(the package tesseract-ocr-eng)."));
    }
    return reader;
}
