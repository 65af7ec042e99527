// The program's own texts: the message table, the version and the addresses,
// and the English language file carried inside the program.
#pragma once

#include <QString>
#include <QStringList>

namespace qbx {

constexpr int kMessageCount = 111;

// The user-visible messages by their number in the language files' [Strings]
// section (the number is each one's value).
enum class Msg {
    DocumentKind,               // 0
    ProgramName,                // 1
    OpenFilter,                 // 2
    SaveAsTitle,                // 3
    OpenTitle,                  // 4
    Attachments,                // 5
    TextFilter,                 // 6
    RtfFilter,                  // 7
    AllFilesFilter,             // 8
    NodeCountLabel,             // 9
    ContentLengthLabel,         // 10
    LineLabel,                  // 11
    ColumnLabel,                // 12
    TitleSearchLabel,           // 13
    LocalSearchLabel,           // 14
    FullTextSearchLabel,        // 15
    KeywordSearchLabel,         // 16
    SearchingNow,               // 17
    ReadOnlyMark,               // 18
    EnterPassword,              // 19
    ChooseFolder,               // 20
    Slogan,                     // 21
    SearchError,                // 22
    NodeNeedsChildren,          // 23
    MustSelectNode,             // 24
    RecycleBin,                 // 25
    ErrorDate,                  // 26
    ProgramVersion,             // 27
    ErrorMessage,               // 28
    CurrentUse,                 // 29
    TextNotFound,               // 30
    WrongPassword,              // 31
    Warning,                    // 32
    ExportFolderExists,         // 33
    CannotOpenDocument,         // 34
    DocumentMissing,            // 35
    ExeExists,                  // 36
    ExeFailed,                  // 37
    ExeMadeRunNow,              // 38
    CannotShowAttachment,       // 39
    OpenWithProgram,            // 40
    ConvertTitle,               // 41
    EpubFilter,                 // 42
    HtmlFilter,                 // 43
    Converting,                 // 44
    ConvertedOpenIt,            // 45
    ConvertedWithDamage,        // 46
    ReplaceExisting,            // 47
    PdfFilter,                  // 48
    LibraryTitle,               // 49
    LibraryIndexing,            // 50
    LibraryIndexed,             // 51
    LibraryNoFolders,           // 52
    LibraryNotIndexed,          // 53
    LibraryArticles,            // 54
    LibraryPassword,            // 55
    LibraryDamaged,             // 56
    LibraryChooseFolder,        // 57
    LibraryHits,                // 58
    SearchingNode,              // 59
    FontDialogTitle,            // 60
    FontColorButton,            // 61
    FolderType,                 // 62
    ErrDamaged,                 // 63
    ErrShortCompressedBlock,    // 64
    ErrDeclaresTooMuch,         // 65
    ErrEndsEarly,               // 66
    ErrInvalidBecause,          // 67
    ErrInvalid,                 // 68
    ErrBreaksOff,               // 69
    ErrOffsetBeyondEnd,         // 70
    ErrNegativePosition,        // 71
    ErrNegativeLength,          // 72
    ErrPastEndSized,            // 73
    ErrPastEnd,                 // 74
    ErrNegativeEntryCount,      // 75
    ErrEntryPastEnd,            // 76
    ErrSharesBytes,             // 77
    ErrTooLarge,                // 78
    ErrOutOfMemory,             // 79
    ErrCannotReadOf,            // 80
    ErrCannotCreateFile,        // 81
    ErrCannotWriteFileBecause,  // 82
    ErrCannotWriteFile,         // 83
    ErrCannotOpenDocument,      // 84
    ErrCannotCreateFolder,      // 85
    ErrCannotOpenFile,          // 86
    ErrCannotWrite,             // 87
    ErrCannotRead,              // 88
    ErrNoAttachment,            // 89
    ErrUnreadableArticles,      // 90
    PartHeader,                 // 91
    PartCatalog,                // 92
    PartCatalogText,            // 93
    PartCatalogEntries,         // 94
    PartNodeRecord,             // 95
    PartBody,                   // 96
    PartAttachmentTable,        // 97
    PartAttachmentData,         // 98
    PartAt,                     // 99
    SysNoEntry,                 // 100
    SysAccess,                  // 101
    SysNoSpace,                 // 102
    SysIsDirectory,             // 103
    SysNotDirectory,            // 104
    SysLoop,                    // 105
    SysReadOnly,                // 106
    SysIo,                      // 107
    SysQuota,                   // 108
    SysExists,                  // 109
    SysNotPermitted,            // 110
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
