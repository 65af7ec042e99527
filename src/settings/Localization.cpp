/*
 * Localises windows at run time from an INI language table chosen by the current Language object,
 * which lives under the application object and holds the chosen file name and the message list.
 * ApplyLanguage builds one Lookup over that table for the window's section and walks every named
 * descendant, replacing captions and hints through Replaced, which keeps each object's first text
 * as a dynamic property so that simplified Chinese can bring it back. With a host, the main window
 * also gets its item captions, bookmark word, column headers and message table. SwitchLanguage
 * sets the file name first, because UseQtTranslations and ApplyLanguage both read it from
 * Language::Current().
 */
#include "Localization.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QWidget>

#include "IniFile.h"
#include "Messages.h"

namespace qbx {

// Parented to the application, so Qt deletes it with the application, and Current finds it there
// by its object name.
Language::Language(QObject* application)
    : QObject(application), fileName_(QString::fromLatin1(kChineseLanguageFile)), messages_(BuiltInMessages()) {
    setObjectName(QStringLiteral("QuireboxLanguage"));
}

// The first call creates the object and later calls return that same one, found as a direct child
// of the application.
Language& Language::Current() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) qFatal("the interface language needs the application object");
    if (auto* language = app->findChild<Language*>(QStringLiteral("QuireboxLanguage"), Qt::FindDirectChildrenOnly))
        return *language;
    return *new Language(app);
}

// QStringList::value gives an empty string for an id outside the table instead of reading past it.
QString Language::Message(Msg id) const { return messages_.value(static_cast<int>(id)); }

void Language::SetMessage(Msg id, const QString& text) {
    const int index = static_cast<int>(id);
    // Ids outside the table are ignored, so a language file cannot grow the list.
    if (index >= 0 && index < messages_.size()) messages_[index] = text;
}

void Language::ResetMessages() { messages_ = BuiltInMessages(); }

QString ConfigDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/quirebox/");
}

QString GetLanguageFileName(const QLocale& locale) {
    // Any language other than Chinese gets English, whatever the territory.
    if (locale.language() != QLocale::Chinese) return QString::fromLatin1(kEnglishLanguageFile);
    switch (locale.territory()) {
    case QLocale::China:
        return QString::fromLatin1(kChineseLanguageFile);
    case QLocale::Taiwan:
    case QLocale::HongKong:
    case QLocale::Macao:
        return QString::fromLatin1(kTraditionalLanguageFile);
    default:
        // For example, Chinese in Singapore in the simplified script falls through to English, not
        // simplified Chinese.
        return QString::fromLatin1(locale.script() == QLocale::TraditionalChineseScript ? kTraditionalLanguageFile
                                                                                        : kEnglishLanguageFile);
    }
}

QString BookmarkCaption(const QString& word, int number) {
    QString digits = QString::number(number);
    // The '&' goes before the last digit: 3 gives "&3" and 10 gives "1&0".
    return word + digits.insert(digits.size() - 1, u'&');
}

QString LanguageFileForTag(int tag) {
    switch (tag) {
    case 0:
        return QString::fromLatin1(kEnglishLanguageFile);
    case 2:
        return QString::fromLatin1(kTraditionalLanguageFile);
    default:
        return QString::fromLatin1(kChineseLanguageFile);
    }
}

namespace {

// The first text a language replaces is the built-in one; it is kept on the
// object, so that switching to simplified Chinese, the built-in language,
// brings it back. Any other language that has no key for a text (a partial
// or missing file) leaves the current text as it is.
const char* const kBuiltInCaption = "builtInCaption";
const char* const kBuiltInToolTip = "builtInToolTip";
const char* const kBuiltInStatusTip = "builtInStatusTip";

bool BuiltInLanguage() { return Language::Current().Is(kChineseLanguageFile); }

// With a text, the first replacement stores the current text as the built-in one, and later ones
// find the property set and leave it. Without one, the kept text returns only under the built-in
// language. For example, a label "标题" switched to English "Title" keeps "标题"; traditional without
// the key leaves "Title"; simplified, whose table is empty, restores "标题".
QString Replaced(QObject* o, const char* kept, const QString& current, const std::optional<QString>& text) {
    const QVariant builtIn = o->property(kept);
    if (!text) return builtIn.isValid() && BuiltInLanguage() ? builtIn.toString() : current;
    if (!builtIn.isValid()) o->setProperty(kept, current);
    return *text;
}

// Looks up one window's keys.
class Lookup {
public:
    // Holds a reference, so the IniFile must outlive the Lookup; ApplyLanguage keeps both as
    // locals of one call.
    Lookup(const IniFile& ini, const QString& section) : ini_(ini), section_(section) {}
    // The caption for `o` (named `name`): the language's, else the built-in one.
    QString Caption(QObject* o, const QString& name, const QString& current) const {
        // Keys are "<object name>.Caption" in the section named after the window.
        const QString key = name + QStringLiteral(".Caption");
        return Replaced(
            o, kBuiltInCaption, current,
            ini_.HasKey(section_, key) ? std::optional(ini_.ReadString(section_, key, QString())) : std::nullopt);
    }
    // Empty means the language has no key, which is different from a key with an empty hint.
    std::optional<QString> Hint(const QString& name) const {
        const QString key = name + QStringLiteral(".Hint");
        if (!ini_.HasKey(section_, key)) return std::nullopt;
        return ini_.ReadString(section_, key, QString());
    }
    // Reads any section, not only the window's, and falls back to `current` when the key is
    // absent.
    QString Value(const QString& section, const QString& key, const QString& current) const {
        return ini_.ReadString(section, key, current);
    }

private:
    const IniFile& ini_;
    QString section_;
};

// "tool tip|status text"; without a bar both are the whole hint. Without a
// hint in the language, the built-in one.
void SetHint(QObject* o, const std::optional<QString>& hint) {
    std::optional<QString> tip, status;
    if (hint) {
        // The hint splits at its first bar: "Open|Opens a file" gives tip "Open" and status "Opens
        // a file".
        const qsizetype bar = hint->indexOf(u'|');
        tip = bar < 0 ? *hint : hint->left(bar);
        status = bar < 0 ? *hint : hint->mid(bar + 1);
    }
    // QAction is not a QWidget, so it needs its own branch.
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setToolTip(Replaced(a, kBuiltInToolTip, a->toolTip(), tip));
        a->setStatusTip(Replaced(a, kBuiltInStatusTip, a->statusTip(), status));
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setToolTip(Replaced(w, kBuiltInToolTip, w->toolTip(), tip));
        w->setStatusTip(Replaced(w, kBuiltInStatusTip, w->statusTip(), status));
    }
}

// A page of a tab widget: what the design calls a tab sheet.
QTabWidget* TabWidgetOf(QWidget* w) {
    // A tab page's parent is the tab widget's internal QStackedWidget, whose parent is the
    // QTabWidget.
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

void ApplyToComponent(QObject* o, const Lookup& l) {
    const QString name = o->objectName();
    // Unnamed objects have no keys and are skipped.
    if (name.isEmpty()) return;
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setText(l.Caption(a, name, a->text()));
        SetHint(a, l.Hint(name));
        return;
    }
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return;
    // Line edits are matched first and left unchanged, and check and radio boxes come before
    // QAbstractButton, which they derive from, so each kind gets its own branch.
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(l.Caption(label, name, label->text()));
    } else if (qobject_cast<QLineEdit*>(w)) {
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
        b->setText(l.Caption(b, name, b->text()));
    } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
        r->setText(l.Caption(r, name, r->text()));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(l.Caption(g, name, g->title()));
    } else if (auto* t = qobject_cast<QToolBar*>(w)) {
        t->setWindowTitle(l.Caption(t, name, t->windowTitle()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // Tool buttons that show an action take their texts from it; a hint
        // the language gives the button goes to that action.
        if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->defaultAction()) {
            // Only a hint the language gives is passed on, and the button's own caption is left
            // alone.
            if (auto hint = l.Hint(name)) SetHint(tool->defaultAction(), hint);
            return;
        }
        button->setText(l.Caption(button, name, button->text()));
        SetHint(button, l.Hint(name));
    } else if (QTabWidget* tabs = TabWidgetOf(w)) {
        const int index = tabs->indexOf(w);
        // The page's caption lives in the tab bar, so it is read and written by the page's index.
        tabs->setTabText(index, l.Caption(w, name, tabs->tabText(index)));
    }
}

void SetItemCaption(QWidget* form, const QString& name, const Lookup& l) {
    // Searches all descendants for a menu, then an action, then a group box; the first kind found
    // under that name is the only one captioned.
    if (auto* menu = form->findChild<QMenu*>(name)) {
        menu->setTitle(l.Caption(menu, name, menu->title()));
    } else if (auto* action = form->findChild<QAction*>(name)) {
        action->setText(l.Caption(action, name, action->text()));
    } else if (auto* group = form->findChild<QGroupBox*>(name)) {
        group->setTitle(l.Caption(group, name, group->title()));
    }
}

void ApplyMainWindowExtras(QWidget* form, LanguageHost* host, const IniFile& ini, const Lookup& l) {
    for (const QString& name : host->CaptionedItems()) SetItemCaption(form, name, l);
    // Read with Value rather than Replaced, so the empty built-in table gives back the default
    // word.
    host->SetBookmarkWord(l.Value(form->objectName(), QStringLiteral("BookMark"), QStringLiteral("书签")));
    QStringList headers = host->AttachmentColumnHeaders();
    // At most four headers are localised; each column keeps its built-in text on the form under
    // its own property, "builtInColumn0" to "builtInColumn3".
    for (int i = 0; i < headers.size() && i < 4; ++i) {
        const QString key = QStringLiteral("Column[%1].Caption").arg(i);
        const QByteArray kept = QByteArrayLiteral("builtInColumn") + QByteArray::number(i);
        headers[i] = Replaced(form, kept.constData(), headers[i],
                              ini.HasKey(form->objectName(), key)
                                  ? std::optional(ini.ReadString(form->objectName(), key, QString()))
                                  : std::nullopt);
    }
    host->SetAttachmentColumnHeaders(headers);
    Language& language = Language::Current();
    // Only simplified Chinese resets the list first; under another language a message missing from
    // the file keeps the previous language's text.
    if (BuiltInLanguage()) language.ResetMessages();
    for (int i = 0; i < kMessageCount; ++i) {
        const Msg id = static_cast<Msg>(i);
        // Each message's key in [Strings] is its number as text, so message 1 is key "1".
        language.SetMessage(id, ini.ReadString(QStringLiteral("Strings"), QString::number(i), language.Message(id)));
    }
    // These calls come after the message table is filled, so they can use the new messages.
    host->RelabelSearchMode();
    // Replaces the caption ApplyLanguage gave the main window from its own key.
    form->setWindowTitle(Message(Msg::ProgramName));
    host->ApplyDocumentTexts();
}

// The language table: the carried English one (never a file another instance
// might remove); for traditional Chinese the user's own file when there is
// one, else the carried one; the user's file for any other language.
// Simplified Chinese is built in: an empty table brings every built-in text back.
IniFile LanguageTable() {
    const Language& language = Language::Current();
    // English comes from text carried in the program, not from a file on disk.
    if (language.Is(kEnglishLanguageFile)) return IniFile::FromText(QString::fromUtf8(EnglishLanguageFile()));
    if (language.Is(kChineseLanguageFile)) return IniFile();
    const QString own = ConfigDir() + language.FileName();
    // The user's traditional Chinese file takes precedence over the carried resource.
    if (language.Is(kTraditionalLanguageFile) && !QFileInfo::exists(own)) {
        QFile carried(QStringLiteral(":/quirebox/") + language.FileName());
        if (carried.open(QIODevice::ReadOnly)) return IniFile::FromText(QString::fromUtf8(carried.readAll()));
    }
    return IniFile(own);
}

}  // namespace

void ApplyLanguage(QWidget* form, LanguageHost* host) {
    // Read once per call; `l` refers to it for the rest of the call.
    const IniFile ini = LanguageTable();
    const Lookup l(ini, form->objectName());
    form->setWindowTitle(l.Caption(form, form->objectName(), form->windowTitle()));
    // findChildren is recursive, so nested widgets, actions and menus are all visited.
    for (QObject* o : form->findChildren<QObject*>()) ApplyToComponent(o, l);
    if (host) ApplyMainWindowExtras(form, host, ini, l);
}

bool UseQtTranslations() {
    // The translator installed before is the language's child; it goes with the switch.
    Language& language = Language::Current();
    // Removes the translator installed by the previous call before a new one is chosen.
    delete language.findChild<QTranslator*>(QString(), Qt::FindDirectChildrenOnly);  // removes itself from Qt
    QString locale;
    if (language.Is(kChineseLanguageFile)) locale = QStringLiteral("zh_CN");
    if (language.Is(kTraditionalLanguageFile)) locale = QStringLiteral("zh_TW");
    if (locale.isEmpty()) return true;  // Qt's own texts are English
    auto translator = std::make_unique<QTranslator>();
    // On failure nothing is installed, and Qt's dialogs stay in its untranslated texts.
    if (!translator->load(QStringLiteral("qt_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // Ownership passes to the language object so that the next call can find and delete it.
    translator.release()->setParent(&language);
    return true;
}

void SwitchLanguage(int tag, QWidget* mainWindow, LanguageHost* host) {
    // The file name must be set first: both following calls read it from Language::Current().
    Language::Current().SetFileName(LanguageFileForTag(tag));
    UseQtTranslations();
    ApplyLanguage(mainWindow, host);
}

}  // namespace qbx
