// Opens a project whose folder holds a leftover save journal: the journal
// and the save records beside it are the input; the project's set, another
// file and a dot file are always there. Whatever the journal says, the files
// that are not the set's own must come out as they went in, and the open
// must end in a project, a message or a GrafeltoError.
//
// An input is the journal, then the bytes of PREFIX.0.new, PREFIX.1.new,
// PREFIX.0.old and PREFIX.1.old, separated by kSeparator; missing pieces are
// missing files.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <map>

#include "calibration/calibration_table.h"
#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/string_grid.h"
#include "project/project_set.h"
#include "table/data_table.h"

namespace {

const QByteArray kSeparator = QByteArrayLiteral("\n--grafelto-next-file--\n");
const char* const kRecords[] = {".0.new", ".1.new", ".0.old", ".1.old"};

QTemporaryDir* g_folder = nullptr;
std::map<QString, QByteArray>* g_set = nullptr;  // the saved set and the bystanders

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::abort();
    }
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static QTemporaryDir folder;
    g_folder = &folder;
    static std::map<QString, QByteArray> set;
    g_set = &set;

    Bitmap picture;
    picture.SetSize(40, 30);
    const Bitmap none;
    StringGrid data;
    DataTable::configure(data);
    DataTable::initialise(data);
    StringGrid calibration;
    CalibrationTable::configure(calibration);
    CalibrationTable::initialise(calibration);
    const ProjectSnapshot snapshot{picture, none, none, data, calibration, 0, 0, 0, {}, {}};
    QDir dir(folder.path());
    if (saveProjectSet(dir.filePath(QStringLiteral("run.ppr")), snapshot)) {
        std::abort();
    }
    writeFile(dir.filePath(QStringLiteral("victim.txt")), "keep me");
    writeFile(dir.filePath(QStringLiteral(".bashrc")), "keep me too");
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        set[name] = readFile(dir.filePath(name));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QDir folder(g_folder->path());
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
    for (const auto& [name, bytes] : *g_set) {
        writeFile(folder.filePath(name), bytes);
    }
    const QString project = folder.filePath(QStringLiteral("run.ppr"));
    const QString prefix = folder.filePath(saveRecordPrefix(project));
    qsizetype from = 0;
    for (int piece = 0; piece < 5 && from <= input.size(); ++piece) {
        qsizetype to = input.indexOf(kSeparator, from);
        if (to < 0) {
            to = input.size();
        }
        writeFile(piece == 0 ? prefix + QStringLiteral(".journal")
                             : prefix + QString::fromLatin1(kRecords[piece - 1]),
                  input.mid(from, to - from));
        from = to + kSeparator.size();
    }

    try {
        const ProjectOpenResult result = openProjectSet(project);
        if (!result.project && (!result.message || result.message->text.isEmpty())) {
            std::abort();
        }
    } catch (const GrafeltoError&) {
    }
    // The bystanders are untouched, and nothing but the save's own records
    // was added.
    for (const char* name : {"victim.txt", ".bashrc"}) {
        if (readFile(folder.filePath(QString::fromLatin1(name))) !=
            g_set->at(QString::fromLatin1(name))) {
            std::abort();
        }
    }
    const QString recordStart = saveRecordPrefix(project);
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::Hidden |
                                                QDir::NoDotAndDotDot)) {
        if (!g_set->count(name) && !name.startsWith(recordStart)) {
            std::abort();
        }
    }
    return 0;
}
