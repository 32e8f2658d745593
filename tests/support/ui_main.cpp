/*
 * Runs tests under GrafeltoApplication, setting the environment before it is built and the locale
 * after.
 */
#include <gtest/gtest.h>

#include "app/grafelto_application.h"
#include "platform/error_report.h"
#include "support/test_env.h"

int main(int argc, char** argv) {
    prepareTestProcess();
    GrafeltoApplication app(argc, argv);
    prepareTestApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
