// The dialogs' and the window's tests: offscreen, with a configuration folder of their own.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <QApplication>

#include "text/TextShaping.h"

namespace {

// Each test starts with a data folder of its own: run in one process, a
// reading place or bookmark kept by one test's document would otherwise
// reopen another test's identical document at that place.
class FreshDataFolder : public ::testing::EmptyTestEventListener {
public:
    explicit FreshDataFolder(QString root) : root_(std::move(root)) {}
    void OnTestStart(const ::testing::TestInfo&) override {
        qputenv("XDG_DATA_HOME", QStringLiteral("%1/data-%2").arg(root_).arg(++count_).toUtf8());
    }

private:
    QString root_;
    int count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qbx::KeepShapingLanguageNeutral();  // as the program does
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolder(config.path()));
    return RUN_ALL_TESTS();
}
