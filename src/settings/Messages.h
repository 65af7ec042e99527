// The program's own texts: the message table, the version and the addresses,
// and the English language file carried inside the program.
#pragma once

#include <QString>
#include <QStringList>

namespace qbx {

constexpr int kMessageCount = 114;

// The user-visible messages by their number in the language files' [Strings]
// section (the number is each one's value).
enum class Msg {
    DocumentKind,          // 0
    ProgramName,           // 1
    OpenFilter,            // 2
    SaveAsTitle,           // 3
    OpenTitle,             // 4
    Attachments,           // 5
    TextFilter,            // 6
    RtfFilter,             // 7
    AllFilesFilter,        // 8
    NodeCountLabel,        // 9
    ContentLengthLabel,    // 10
    LineLabel,             // 11
    ColumnLabel,           // 12
    TitleSearchLabel,      // 13
    LocalSearchLabel,      // 14
    FullTextSearchLabel,   // 15
    KeywordSearchLabel,    // 16
    SearchingNow,          // 17
    ReadOnlyMark,          // 18
    EnterPassword,         // 19
    ChooseFolder,          // 20
    Slogan,                // 21
    SearchError,           // 22
    NodeNeedsChildren,     // 23
    MustSelectNode,        // 24
    RecycleBin,            // 25
    ErrorDate,             // 26
    ProgramVersion,        // 27
    ErrorMessage,          // 28
    CurrentUse,            // 29
    TextNotFound,          // 30
    WrongPassword,         // 31
    Warning,               // 32
    ExportFolderExists,    // 33
    CannotOpenDocument,    // 34
    DocumentMissing,       // 35
    ExeExists,             // 36
    ExeFailed,             // 37
    ExeMadeRunNow,         // 38
    CannotShowAttachment,  // 39
    OpenWithProgram,       // 40
    ConvertTitle,          // 41
    EpubFilter,            // 42
    HtmlFilter,            // 43
    Converting,            // 44
    ConvertedOpenIt,       // 45
    ConvertedWithDamage,   // 46
    ReplaceExisting,       // 47
    PdfFilter,             // 48
    LibraryTitle,          // 49
    LibraryIndexing,       // 50
    LibraryIndexed,        // 51
    LibraryNoFolders,      // 52
    LibraryNotIndexed,     // 53
    LibraryArticles,       // 54
    LibraryPassword,       // 55
    LibraryDamaged,        // 56
    LibraryChooseFolder,   // 57
    LibraryHits,           // 58
    FilesNotWritten,       // 59
    NotARegularFile,       // 60
    SettingsNotSaved,      // 61
    SearchingNode,  // 62
    FontDialogTitle,  // 63
    FontColorButton,  // 64
    FolderType,  // 65
    ErrDamaged,  // 66
    ErrShortCompressedBlock,  // 67
    ErrDeclaresTooMuch,  // 68
    ErrEndsEarly,  // 69
    ErrInvalidBecause,  // 70
    ErrInvalid,  // 71
    ErrBreaksOff,  // 72
    ErrOffsetBeyondEnd,  // 73
    ErrNegativePosition,  // 74
    ErrNegativeLength,  // 75
    ErrPastEndSized,  // 76
    ErrPastEnd,  // 77
    ErrNegativeEntryCount,  // 78
    ErrEntryPastEnd,  // 79
    ErrSharesBytes,  // 80
    ErrTooLarge,  // 81
    ErrOutOfMemory,  // 82
    ErrCannotReadOf,  // 83
    ErrCannotCreateFile,  // 84
    ErrCannotWriteFileBecause,  // 85
    ErrCannotWriteFile,  // 86
    ErrCannotOpenDocument,  // 87
    ErrCannotCreateFolder,  // 88
    ErrCannotOpenFile,  // 89
    ErrCannotWrite,  // 90
    ErrCannotRead,  // 91
    ErrNoAttachment,  // 92
    ErrUnreadableArticles,  // 93
    PartHeader,  // 94
    PartCatalog,  // 95
    PartCatalogText,  // 96
    PartCatalogEntries,  // 97
    PartNodeRecord,  // 98
    PartBody,  // 99
    PartAttachmentTable,  // 100
    PartAttachmentData,  // 101
    PartAt,  // 102
    SysNoEntry,  // 103
    SysAccess,  // 104
    SysNoSpace,  // 105
    SysIsDirectory,  // 106
    SysNotDirectory,  // 107
    SysLoop,  // 108
    SysReadOnly,  // 109
    SysIo,  // 110
    SysQuota,  // 111
    SysExists,  // 112
    SysNotPermitted,  // 113
};

// The message in the interface language (Language::Current()).
QString Message(Msg id);
// The built-in texts, exactly as the program starts with them.
const QStringList& BuiltInMessages();
void ResetMessageTable();

inline constexpr const char* kVersionText = "Version 1.0";
inline constexpr const char* kHomePageUrl = "https://quirebox.example.org/";
inline constexpr const char* kAuthorMail = "mailto:author@quirebox.example.org";

// The English language file as the program carries it: ASCII, CR LF.
QByteArray EnglishLanguageFile();

}  // namespace qbx
