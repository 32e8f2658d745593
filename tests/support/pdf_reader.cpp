/*
 * Turns the output of external PDF tools into Qt values, starting one process per call through
 * run. Text and field lists are parsed from standard output, while a rendered page comes back
 * through a PNG in a temporary folder. A failed tool gives empty output, so callers get an empty
 * string, map or list, a null image or a page count of 0, and the test carries on to its next
 * check.
 */
#include "support/pdf_reader.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace PdfReader {
namespace {

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // The wait also returns false when the program could not start, so a missing tool and one
    // still busy after 60 seconds both end here.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed on "
                      << arguments.join(u' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

}  // namespace

QString text(const QString& path) {
    return QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), path, QStringLiteral("-")}));
}

QString pageText(const QString& path, int page) {
    const QString n = QString::number(page);
    return QString::fromUtf8(
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
             QStringLiteral("-f"), n, QStringLiteral("-l"), n, path, QStringLiteral("-")}));
}

QMap<QString, QString> info(const QString& path) {
    QMap<QString, QString> fields;
    const QString out = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {path}));
    for (const QString& line : out.split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        // Cutting at the first colon keeps later ones in the value: "CreationDate: Mon 10:20:30"
        // keeps its whole time.
        if (colon > 0) {
            fields.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
    }
    return fields;
}

int pageCount(const QString& path) {
    return info(path).value(QStringLiteral("Pages")).toInt();
}

QImage renderPage(const QString& path, int page, int dpi) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    const QString n = QString::number(page);
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
         n, QStringLiteral("-l"), n, QStringLiteral("-singlefile"), path, prefix});
    // With -singlefile the tool adds no page number to the prefix. The image is loaded into memory
    // before dir deletes the folder.
    return QImage(prefix + QStringLiteral(".png"));
}

QList<Image> images(const QString& path) {
    // Columns: page num type width height color comp bpc enc interp object
    // ID x-ppi y-ppi size ratio; two header lines come first.
    QList<Image> found;
    const QString out =
        QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}));
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList f = lines.at(i).split(u' ', Qt::SkipEmptyParts);
        // Index 13 is the highest read below, hence the minimum of 14 fields.
        if (f.size() < 14 || f.at(2) != QStringLiteral("image")) {
            continue;
        }
        found.append({f.at(0).toInt(), f.at(3).toInt(), f.at(4).toInt(), f.at(12).toInt(),
                      f.at(13).toInt(), f.at(8)});
    }
    return found;
}

}  // namespace PdfReader
