// The dialogs' and the window's tests: offscreen, with a configuration folder of their own.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <QApplication>

#include "text/TextShaping.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_DATA_HOME", (config.path() + "/data").toUtf8());  // the reading store too
    qbx::KeepShapingLanguageNeutral();                             // as the program does
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
