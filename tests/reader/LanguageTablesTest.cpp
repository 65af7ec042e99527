// The simplified Chinese table, from which the build makes the traditional
// one, is exactly the program's built-in texts; the traditional table covers
// every text the English one changes and uses Taiwan's terms.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "dialogs/AboutDialog.h"
#include "dialogs/AttachmentPropertiesDialog.h"
#include "dialogs/BookmarkDialog.h"
#include "dialogs/ErrorReportDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PasswordDialog.h"
#include "dialogs/ProgressWindow.h"
#include "readbook/ReadBookWindow.h"
#include "reader/MainWindow.h"
#include "settings/IniFile.h"
#include "settings/Localization.h"
#include "settings/Messages.h"

namespace qbx {
namespace {

// Each language table's lines: "[section]" or "key=value", comments and blank lines left out.
QStringList TableLines(const QString& text) {
    QStringList lines;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith(u';')) lines << line;
    }
    return lines;
}

QString ResourceText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The built-in text behind an English key of `window`: the windows keep the
// text a language replaced, so that simplified Chinese can bring it back.
std::optional<QString> BuiltInText(QWidget* window, const QString& section, const QString& key) {
    if (section.compare(QLatin1String("strings"), Qt::CaseInsensitive) == 0)
        return BuiltInMessages().value(key.toInt());
    if (key == QLatin1String("BookMark")) return QString::fromUtf8("书签");
    static const QRegularExpression column(QStringLiteral("^Column\\[(\\d)\\]\\.Caption$"));
    if (const auto m = column.match(key); m.hasMatch()) {
        const QVariant v = window->property(("builtInColumn" + m.captured(1)).toLatin1());
        return v.isValid() ? std::optional(v.toString()) : std::nullopt;
    }
    const qsizetype dot = key.lastIndexOf(u'.');
    const QString name = key.left(dot), what = key.mid(dot + 1);
    QObject* o = name == window->objectName() ? window : window->findChild<QObject*>(name);
    if (!o) return std::nullopt;
    if (what.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        const QVariant v = o->property("builtInCaption");
        return v.isValid() ? std::optional(v.toString()) : std::nullopt;
    }
    if (auto* tool = qobject_cast<QToolButton*>(o); tool && tool->defaultAction()) o = tool->defaultAction();
    const QVariant tip = o->property("builtInToolTip"), status = o->property("builtInStatusTip");
    if (!tip.isValid()) return std::nullopt;
    return tip == status ? tip.toString() : tip.toString() + u'|' + status.toString();
}

// Every window made in English, then the built-in text of each key of the
// English table, in its order.
QString BuiltInTable() {
    QTemporaryDir dir;
    Language::Current().SetFileName(kEnglishLanguageFile);
    MainWindow form(dir.filePath(QStringLiteral("qbx.ini")));
    ReadBookWindow slider(QStringLiteral("text"), form.Preferences(), QSize(1024, 768));
    QAction saveAs(nullptr);
    AttachmentPropertiesDialog property({}, &saveAs);
    PasswordDialog password;
    AboutDialog about;
    ProgressWindow progress;
    OptionsDialog options(Settings{}, false, QStringLiteral("/x"));
    ErrorReportDialog report;
    BookmarkDialog bookmark{QString(), QString()};
    const QList<QWidget*> windows{&form,     &slider,  &property, &password, &about,
                                  &progress, &options, &bookmark, &report};
    QString table = QStringLiteral(
        "; Quirebox Viewer simplified Chinese language file: the built-in texts.\n"
        "; The build turns it into the traditional Chinese file (qbxcht.ini).\n");
    QString section;
    QWidget* window = nullptr;
    for (const QString& line : TableLines(QString::fromUtf8(EnglishLanguageFile()))) {
        if (line.startsWith(u'[')) {
            section = line.mid(1, line.size() - 2);
            window = nullptr;
            for (QWidget* w : windows)
                if (w->objectName() == section) window = w;
            table += u'\n' + line + u'\n';
            continue;
        }
        const QString key = line.left(line.indexOf(u'='));
        if (window) {
            if (const auto text = BuiltInText(window, section, key)) table += key + u'=' + *text + u'\n';
        } else if (section.compare(QLatin1String("strings"), Qt::CaseInsensitive) == 0) {
            table += key + u'=' + *BuiltInText(nullptr, section, key) + u'\n';
        } else {
            ADD_FAILURE() << "no window of the test makes section " << section.toStdString();
        }
    }
    Language::Current().SetFileName(kChineseLanguageFile);
    ResetMessageTable();
    return table;
}

TEST(LanguageTablesTest, TheSimplifiedTableHoldsTheBuiltInTexts) {
    const QString built = BuiltInTable();
    // QBX_WRITE_SIMPLIFIED_TABLE=FILE writes the table as the windows give it, to replace the source.
    if (const QString out = qEnvironmentVariable("QBX_WRITE_SIMPLIFIED_TABLE"); !out.isEmpty()) {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(built.toUtf8());
    }
    const QString source = ResourceText(QStringLiteral(QBX_SOURCE_DIR "/src/settings/resources/qbxchs.ini"));
    EXPECT_EQ(TableLines(source), TableLines(built))
        << "the built-in texts changed: rerun with QBX_WRITE_SIMPLIFIED_TABLE=" QBX_SOURCE_DIR
           "/src/settings/resources/qbxchs.ini";
}

// The carried traditional table has a text for every key of the simplified
// one, no character left simplified, and the terms of Taiwan.
TEST(LanguageTablesTest, TheTraditionalTableIsCompleteAndUsesTaiwansTerms) {
    const IniFile simplified =
        IniFile::FromText(ResourceText(QStringLiteral(QBX_SOURCE_DIR "/src/settings/resources/qbxchs.ini")));
    const QString text = ResourceText(QStringLiteral(":/quirebox/qbxcht.ini"));
    ASSERT_FALSE(text.isEmpty());
    const IniFile traditional = IniFile::FromText(text);
    int keys = 0;
    for (const QString& section : {QStringLiteral("QbxForm"), QStringLiteral("OptionForm"), QStringLiteral("strings")})
        for (const QString& key : simplified.Keys(section)) {
            ++keys;
            EXPECT_TRUE(traditional.HasKey(section, key)) << section.toStdString() << " " << key.toStdString();
        }
    EXPECT_GT(keys, 150);
    // Characters that exist only in the simplified script.
    for (const char* simplifiedOnly : {"档", "书", "签", "开", "闭", "页", "览", "设", "复", "选", "无", "码"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(simplifiedOnly))) << simplifiedOnly;
    const struct {
        const char *section, *key, *wanted;
    } terms[] = {
        {"QbxForm", "OpenAction.Caption", "開啟"},
        {"QbxForm", "PrintAction.Caption", "列印"},
        {"QbxForm", "FindAction.Caption", "尋找"},
        {"QbxForm", "BookMark", "書籤"},
        {"strings", "0", "文件"},
        {"QbxForm", "SearchTabSheet.Caption", "搜尋"},
        {"OptionForm", "TabSheet3.Caption", "書庫"},
    };
    for (const auto& t : terms)
        EXPECT_TRUE(traditional.ReadString(t.section, t.key, QString()).contains(QString::fromUtf8(t.wanted)))
            << t.key << ": " << traditional.ReadString(t.section, t.key, QString()).toStdString();
}

}  // namespace
}  // namespace qbx
