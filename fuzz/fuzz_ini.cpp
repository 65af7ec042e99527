// Feeds arbitrary bytes to the ini reader (as settings text and as a language
// file in either encoding) and to ApplyLanguage's lookups on a small window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdint>

#include "settings/IniFile.h"
#include "settings/Localization.h"
#include "settings/Messages.h"

namespace {

// Made once at start-up and never freed, so the temporary configuration folder lasts while the
// process runs. Every input's language file is written inside it.
QTemporaryDir* folder;
QWidget* window;

// Makes a T under parent, which then owns it, and gives it the object name that the language
// lookups find it by.
template <typename T>
T* Named(const char* name, QWidget* parent) {
    auto* o = new T(parent);
    o->setObjectName(name);
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    folder = new QTemporaryDir;  // the configuration folder, where language files are read
    // Set before the application object is built and before ConfigDir is first asked, so the
    // configuration folder is the temporary one.
    qputenv("XDG_CONFIG_HOME", folder->path().toUtf8());
    static QApplication app(*argc, *argv);
    QDir().mkpath(qbx::ConfigDir());
    qbx::Language::Current().SetFileName(qbx::kTraditionalLanguageFile);
    window = new QWidget;
    window->setObjectName("QbxForm");
    auto* layout = new QVBoxLayout(window);
    Named<QAction>("OpenAction", window);
    layout->addWidget(Named<QLabel>("SearchLabel", window));
    layout->addWidget(Named<QCheckBox>("LoadQbxCheckBox", window));
    auto* tabs = Named<QTabWidget>("LeftPageControl", window);
    tabs->addTab(Named<QWidget>("IndexTabSheet", nullptr), "index");
    layout->addWidget(tabs);
    for (int n = 1; n <= 10; ++n) Named<QAction>(qPrintable(QString("bookmark%1").arg(n)), window);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qbx::IniFile ini = qbx::IniFile::FromText(QString::fromUtf8(bytes));
    // Each key is read twice: as an integer in QbxForm with 7 as the default, and as a string in
    // Strings that ParseIniInteger then parses.
    for (const char* key : {"Width", "State", "FontName", "ListValues0", "0"}) {
        ini.ReadInteger("QbxForm", key, 7);
        qbx::ParseIniInteger(ini.ReadString("Strings", key, QString()));
    }
    // Writes go to a copy, so ini stays as it was read. One goes into QbxForm, which the input may
    // already hold, and one into a section named New.
    qbx::IniFile copy = ini;
    copy.WriteString("QbxForm", "Width", "1");
    copy.WriteInteger("New", "Key", -1);
    (void)copy.Text();

    // The language file chosen at start-up is overwritten with each input's raw bytes, so
    // ApplyLanguage reads them in whatever encoding they happen to be.
    QFile f(qbx::ConfigDir() + qbx::Language::Current().FileName());
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
        f.close();
        qbx::ApplyLanguage(window);
        qbx::ResetMessageTable();
    }
    return 0;
}
