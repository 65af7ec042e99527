// Where the settings and language files live, which language is in use, and
// how a window takes its texts from the language file.
#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include "Messages.h"

class QWidget;

namespace qbx {

inline constexpr const char* kChineseLanguageFile = "qbxchs.ini";
inline constexpr const char* kEnglishLanguageFile = "qbxeng.ini";
inline constexpr const char* kTraditionalLanguageFile = "qbxcht.ini";
inline constexpr const char* kSettingsFileName = "qbx.ini";

// The interface language of this run: the language file in use (the user's
// language files are read from the configuration folder) and the messages it gives. It
// lives on the application object, as Qt's own translators do.
class Language : public QObject {
public:
    // The application's language: simplified Chinese until another is chosen.
    static Language& Current();

    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }
    bool Is(const char* fileName) const { return fileName_ == QLatin1String(fileName); }

    QString Message(Msg id) const;
    void SetMessage(Msg id, const QString& text);
    // Back to the built-in (simplified Chinese) texts.
    void ResetMessages();

private:
    explicit Language(QObject* application);
    QString fileName_;
    QStringList messages_;
};

// The per-user configuration folder with a trailing "/": the settings file
// and the language files live there (XDG_CONFIG_HOME/quirebox/).
QString ConfigDir();

// Chinese in China starts in simplified Chinese; in Taiwan, Hong Kong and
// Macao (or any in the traditional script) in traditional Chinese; every
// other locale in English.
QString GetLanguageFileName(const QLocale& locale = QLocale::system());

// The language switch's menu tags: 0 English, 2 traditional Chinese, any other simplified Chinese.
QString LanguageFileForTag(int tag);

// A bookmark item's caption: the word and the number, whose last digit is the
// item's access key ("书签&1" … "书签1&0"), so it shows as "书签1" … "书签10".
QString BookmarkCaption(const QString& word, int number);

// The main window supplies what ApplyLanguage cannot find by name: the
// attachment list's column headers, the search label, and the texts that
// depend on the open document.
class LanguageHost {
public:
    virtual ~LanguageHost() = default;
    // The menus, items and groups whose captions the language gives by name
    // (the menu bar's menus first; a language without them keeps them).
    virtual QStringList CaptionedItems() const = 0;
    // The language's word for a bookmark, which the bookmark items carry.
    virtual void SetBookmarkWord(const QString& word) = 0;
    virtual QStringList AttachmentColumnHeaders() const = 0;
    virtual void SetAttachmentColumnHeaders(const QStringList& headers) = 0;
    virtual void RelabelSearchMode() = 0;
    // Caption with the document's path and the read-only mark, the recycle bin's
    // text; or, without a document, the title label's version text.
    virtual void ApplyDocumentTexts() = 0;
};

// Localises one window from the current language file: its caption, and by
// component name and kind the captions, hints and fonts of what it owns. The
// main window (with its host) also gets its menu captions, bookmark items, column
// headers, the message table and its caption.
// The main window passes its `host`, which supplies what cannot be found by
// name; other windows take their texts by name only.
void ApplyLanguage(QWidget* form, LanguageHost* host = nullptr);

// Qt's own dialogs (file, colour, font, print, message box buttons) speak the
// interface language: Qt's translations for it, none for English. False when
// they are not installed.
bool UseQtTranslations();

// Switches the language by a menu item's tag (Qt's own texts too) and applies
// it to the main window.
void SwitchLanguage(int tag, QWidget* mainWindow, LanguageHost* host = nullptr);

}  // namespace qbx
