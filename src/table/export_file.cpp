#include "table/export_file.h"

#include <QSaveFile>

#include "platform/errors.h"

void writeExportFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw GrafeltoError(QStringLiteral("Cannot Create file ") + path);
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // QSaveFile removes its temporary file when it is not committed.
        throw GrafeltoError(QStringLiteral("Cannot Create file ") + path + QStringLiteral(": ") +
                            file.errorString());
    }
}
