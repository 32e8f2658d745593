#pragma once

#include <QString>
#include <QTemporaryDir>

#include "platform/scripted_dialogs.h"
#include "support/qt_printers.h"

// Shared pieces of the test suites.

// The path of a fixture file in tests/data.
QString testDataPath(const QString& name);

// Installs fresh scripted dialogs for one test and puts the previous ones
// back afterwards.
class ScopedDialogs {
public:
    ScopedDialogs();
    ~ScopedDialogs();
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

    ScriptedDialogs* operator->() { return &dialogs_; }
    ScriptedDialogs& operator*() { return dialogs_; }

private:
    ScriptedDialogs dialogs_;
    UserDialogs* previous_;
};

// Makes the process's working folder a fresh temporary folder for one test,
// and restores the previous one afterwards.
class ScopedWorkingFolder {
public:
    ScopedWorkingFolder();
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Prepares the process for tests: offscreen platform, fonts, a default set of
// scripted dialogs. Called by the test mains before the application exists.
void prepareTestProcess();
// After the application exists.
void prepareTestApplication();

// The scripted dialogs installed for the whole process.
ScriptedDialogs& processDialogs();
