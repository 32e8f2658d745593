#pragma once

#include <gtest/gtest.h>

#include "app/form1.h"
#include "app/startup.h"
#include "document/work_document.h"
#include "support/test_env.h"

// A test with the program's five windows created as at start-up and shown on
// the offscreen platform, and scripted dialogs that answer for the user.
class AppTest : public ::testing::Test {
protected:
    AppTest();
    ~AppTest() override;

    TForm1& form() { return *windows.Form1; }
    CalibrationSession& session() { return form().calibrationSession; }

    // Opens `image` as the displayed picture without going through the
    // image-opening command (sets imageFileName to `name`).
    void putPicture(const QImage& image, const QString& name = QStringLiteral("test.bmp"));

    ScopedDialogs dialogs;
    ScopedWorkingFolder folder;
    Windows windows;
};
