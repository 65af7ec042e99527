/*
 * Runs every test inside a QGuiApplication on Qt's offscreen platform, so no display is needed.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "text/TextShaping.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qbx::KeepShapingLanguageNeutral();  // as the program does
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
