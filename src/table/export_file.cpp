/*
 * Hands an export's path and bytes unchanged to writeWholeFile.
 */
#include "table/export_file.h"

#include "platform/durable_file.h"

void writeExportFile(const QString& path, const QByteArray& bytes) {
    writeWholeFile(path, bytes);
}
