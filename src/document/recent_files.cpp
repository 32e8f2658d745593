#include "document/recent_files.h"

#include <QDir>
#include <QFileInfo>

#include "platform/durable_file.h"
#include "platform/errors.h"
#include "platform/whole_file.h"

RecentFiles::RecentFiles(QString file) : file_(std::move(file)) {
    if (file_.isEmpty() || !QFileInfo::exists(file_)) {
        return;
    }
    try {
        const QByteArray bytes = readWholeFile(file_, 64 * 1024);
        for (const QByteArray& line : bytes.split('\n')) {
            const QString name = QString::fromUtf8(line);
            if (!name.isEmpty() && QDir::isAbsolutePath(name) && !names_.contains(name) &&
                names_.size() < kMax) {
                names_ << name;
            }
        }
    } catch (const GrafeltoError&) {
        // A list that cannot be read starts empty; it is only a convenience.
    }
}

QString RecentFiles::defaultFile() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) {
        config = QDir::homePath() + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/grafelto/recent");
}

void RecentFiles::add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    names_.removeAll(absolute);
    names_.prepend(absolute);
    while (names_.size() > kMax) {
        names_.removeLast();
    }
    save();
}

void RecentFiles::remove(const QString& path) {
    if (names_.removeAll(path) > 0) {
        save();
    }
}

void RecentFiles::save() const {
    if (file_.isEmpty()) {
        return;
    }
    try {
        QDir().mkpath(QFileInfo(file_).absolutePath());
        writeWholeFile(file_, names_.join(u'\n').toUtf8() + '\n');
    } catch (const GrafeltoError&) {
        // See add(): the work is never at stake here.
    }
}
