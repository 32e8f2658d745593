/*
 * Sets the environment before QGuiApplication exists, because Qt picks its platform plugin during
 * construction.
 */
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "support/test_env.h"

int main(int argc, char** argv) {
    prepareTestProcess();
    QGuiApplication app(argc, argv);
    prepareTestApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
