#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/test_env.h"

// Independent programs that the export tests read our files back with
// (scripts/test installs them). A missing program fails the test with a
// message naming its Debian package; it never skips silently.

struct ToolOutput {
    bool ok = false;  // started, finished and exited with 0
    QByteArray out;
    QByteArray err;
};

// Runs `program` to its end and records a test failure when it is missing,
// crashes or exits with an error.
inline ToolOutput runTool(const QString& program, const QStringList& args, const char* package) {
    ToolOutput result;
    if (program.isEmpty()) {
        ADD_FAILURE() << "The reader from the Debian package " << package
                      << " is missing: install it (scripts/test does).";
        return result;
    }
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << qPrintable(program)
                      << " did not run: " << qPrintable(process.errorString());
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!result.ok) {
        ADD_FAILURE() << qPrintable(program) << ' ' << qPrintable(args.join(u' '))
                      << " failed: " << result.err.constData();
    }
    return result;
}

// A python3 that can import `module`: the first on PATH, else the system's
// own, where Debian's python3-* packages install their modules.
inline QString pythonWith(const QString& module) {
    const QString candidates[] = {
        QStandardPaths::findExecutable(QStringLiteral("python3")),
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")}),
    };
    for (const QString& python : candidates) {
        if (python.isEmpty()) {
            continue;
        }
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import ") + module});
        if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0) {
            return python;
        }
    }
    return QString();
}

// Runs one of the reader scripts in tests/data and parses the JSON it prints.
inline QJsonObject runReaderScript(const QString& script, const QString& module,
                                   const char* package, const QString& file) {
    const ToolOutput r = runTool(pythonWith(module), {testDataPath(script), file}, package);
    return r.ok ? QJsonDocument::fromJson(r.out).object() : QJsonObject();
}

// What xlrd reads from an .xls file (see tests/data/read_xls.py).
inline QJsonObject readXls(const QString& file) {
    return runReaderScript(QStringLiteral("read_xls.py"), QStringLiteral("xlrd"), "python3-xlrd",
                           file);
}

// The streams olefile reads from a compound file (see tests/data/read_ole.py).
inline QJsonObject readCompoundFile(const QString& file) {
    return runReaderScript(QStringLiteral("read_ole.py"), QStringLiteral("olefile"),
                           "python3-olefile", file);
}

// unrtf's plain-text rendering of an RTF file, in code page 1252 bytes.
inline QByteArray rtfAsText(const QString& file) {
    const ToolOutput r = runTool(QStandardPaths::findExecutable(QStringLiteral("unrtf")),
                                 {QStringLiteral("--text"), file}, "unrtf");
    return r.out;
}

// What Python's csv module reads from a CSV file (see tests/data/read_csv.py).
inline QJsonObject readCsv(const QString& file) {
    return runReaderScript(QStringLiteral("read_csv.py"), QStringLiteral("csv"), "python3", file);
}
