/*
 * Turns a module name and a symbol into a function pointer: the name selects a cached library
 * object, whose path is worked out once, and the symbol is resolved in it on each call.
 */
#include "platform/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <map>
#include <memory>
#include <string>

namespace {

QString modulePath(const QString& file) {
    const QDir program(QCoreApplication::applicationDirPath());
    const QDir installed(QDir::cleanPath(program.filePath(QStringLiteral(GRAFELTO_MODULE_RELDIR))));
    if (QFileInfo::exists(installed.filePath(file))) {
        return installed.filePath(file);
    }
    // The added slash keeps sibling folders out: with a root of /a/build, a program in /a/build2
    // does not match.
    if (QDir::cleanPath(program.absolutePath()).startsWith(QStringLiteral(GRAFELTO_BUILD_ROOT) + u'/')) {
        return QDir(QStringLiteral(GRAFELTO_MODULE_BUILD_DIR)).filePath(file);
    }
    // The file was not found here, but its path still gives load() something to fail on and
    // report.
    return installed.filePath(file);
}

}  // namespace

ModuleFunction moduleFunction(const char* name, const char* symbol, QString* error) {
    // The modules stay loaded: what they made may still be in use.
    static std::map<std::string, std::unique_ptr<QLibrary>> loaded;
    std::unique_ptr<QLibrary>& module = loaded[name];
    if (!module) {
        module = std::make_unique<QLibrary>(modulePath(QString::fromLatin1(name) + QStringLiteral(".so")));
    }
    // A failed load keeps its entry, so a later call tries the same path again.
    if (!module->isLoaded() && !module->load()) {
        *error = module->errorString();
        return nullptr;
    }
    const QFunctionPointer found = module->resolve(symbol);
    // `error` is written only on failure; on success it keeps its old text.
    if (found == nullptr) {
        *error = module->errorString();
    }
    return reinterpret_cast<ModuleFunction>(found);
}
