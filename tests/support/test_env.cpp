#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "app/fonts.h"

QString testDataPath(const QString& name) {
    return QStringLiteral(GRAFELTO_TEST_DATA_DIR "/") + name;
}

ScopedDialogs::ScopedDialogs() : previous_(&dialogs()) {
    setDialogs(&dialogs_);
}
ScopedDialogs::~ScopedDialogs() {
    setDialogs(previous_);
}

ScopedWorkingFolder::ScopedWorkingFolder() : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
}
ScopedWorkingFolder::~ScopedWorkingFolder() {
    QDir::setCurrent(previous_);
}

ScriptedDialogs& processDialogs() {
    static ScriptedDialogs dialogs;
    return dialogs;
}

void prepareTestProcess() {
    // Tests run headless and in an English locale unless a test says otherwise.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's own configuration (the recent files) is left alone.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    setDialogs(&processDialogs());
}

void prepareTestApplication() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    installFontSubstitutions();
}
