#pragma once

#include <QString>

class BatchDialogs;

// A picture turned into numbers without a window: opened, its axes read
// into a calibration, its curves found by colour and each extracted over
// the plot (a sample every four pixels across it), and the CSV of all
// curves written.
struct DigitizeOutcome {
    bool ok = false;
    // The line for the user: "chart.png: 3 curves, 612 points", or the
    // file's name and why it failed.
    QString line;
};

// The CSV's path for `picture`: NAME.csv (the picture's name without its
// last extension) in `outputDir`, or beside the picture when that is empty.
QString digitizedCsvPath(const QString& picture, const QString& outputDir);

// Digitizes `picture`; `dialogs` are the ones in use, whose last message
// tells why a picture did not open.
DigitizeOutcome digitizeFile(const QString& picture, const QString& outputDir,
                             BatchDialogs& dialogs);
