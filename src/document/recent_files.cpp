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

RecentFiles::~RecentFiles() {
    if (writing_.valid()) {
        writing_.wait();
    }
}

void RecentFiles::flush() {
    if (writing_.valid()) {
        writing_.get();  // an error other than the file's own comes out here
    }
}

void RecentFiles::save() {
    if (file_.isEmpty()) {
        return;
    }
    // One write at a time, in the order of the changes.
    flush();
    QByteArray bytes = names_.join(u'\n').toUtf8();
    bytes += '\n';
    writing_ = std::async(std::launch::async, [file = file_, bytes = std::move(bytes)] {
        try {
            QDir().mkpath(QFileInfo(file).absolutePath());
            writeWholeFile(file, bytes);
        } catch (const GrafeltoError&) {
            // See add(): the work is never at stake here.
        }
    });
}
