#pragma once

#include <QIcon>

// The pictures of the toolbar buttons, drawn by the program itself so that
// they look the same on every desktop.
enum class CommandIcon {
    OpenImage,
    OpenProject,
    SaveProject,
    Print,
    LabelColumns,
    Copy,
    Calibrate,
    ExportAscii,
    ExportExcel,
    ExportWord,
    FitToWindow,
    Program
};

QIcon commandIcon(CommandIcon which);
