// Opens a whole project set through the path the main window takes: the
// project file and its five companions are read and checked by
// openProjectSet, and whatever it accepts is put into grids and the working
// state as the window does. Every input must either open or be refused with
// a message or a GrafeltoError; what opens must be put in place without one.
//
// An input is the six files of a set, in the order run.ppr, run_image.bmp,
// run_data.dat, run_cal.dat, run_copy.bmp, run_cal.bmp, separated by
// kSeparator; missing pieces are missing files.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "workspace/working_state.h"
#include "calibration/calibration_table.h"
#include "platform/errors.h"
#include "platform/string_grid.h"
#include "project/grid_cell_file.h"
#include "project/project_set.h"
#include "table/data_table.h"

namespace {

const QByteArray kSeparator = QByteArrayLiteral("\n--grafelto-next-file--\n");
const char* const kNames[] = {"run.ppr",     "run_image.bmp", "run_data.dat",
                              "run_cal.dat", "run_copy.bmp",  "run_cal.bmp"};

QTemporaryDir* g_folder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static QTemporaryDir folder;
    g_folder = &folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QDir folder(g_folder->path());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        folder.remove(name);
    }
    qsizetype from = 0;
    for (const char* name : kNames) {
        if (from > input.size()) {
            break;
        }
        qsizetype to = input.indexOf(kSeparator, from);
        if (to < 0) {
            to = input.size();
        }
        QFile file(folder.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(input.mid(from, to - from)) < 0) {
            std::abort();
        }
        from = to + kSeparator.size();
    }

    ProjectOpenResult result;
    try {
        result = openProjectSet(folder.filePath(QStringLiteral("run.ppr")));
    } catch (const GrafeltoError&) {
        return 0;
    }
    if (!result.project) {
        if (!result.message || result.message->text.isEmpty()) {
            std::abort();
        }
        return 0;
    }
    // Put in place as the window does; a checked project must never fail here.
    OpenedProject& project = *result.project;
    StringGrid dataGrid;
    DataTable::configure(dataGrid);
    DataTable::initialise(dataGrid);
    StringGrid calibrationGrid;
    CalibrationTable::configure(calibrationGrid);
    CalibrationTable::initialise(calibrationGrid);
    try {
        dataGrid.ClearNormalCells();
        GridCellFile::apply(project.dataGrid, dataGrid, QStringLiteral("run_data.dat"));
        GridCellFile::apply(project.calibrationGrid, calibrationGrid,
                            QStringLiteral("run_cal.dat"));
    } catch (const GrafeltoError&) {
        std::abort();
    }
    WorkingState state;
    project.storeNumbers(state);
    if (state.calclickNo != project.file.calclickNo || project.picture.Empty() ||
        project.file.points.size() != std::size_t(project.file.pointCount)) {
        std::abort();
    }
    return 0;
}
