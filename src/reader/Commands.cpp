/*
 * Defines the command table, the numbered command ranges, the lookup by name, and the rule that
 * turns a CommandState into a command's enabled, checked and visible status. The predicates are
 * free functions and template instances, so each fits the plain function pointers that Command and
 * CommandRange hold; the table's lambdas capture nothing and convert the same way. Both tables are
 * function-local statics, built on the first call and kept for the program's life, so FindCommand
 * can hand out pointers into them. ReadCommandState fills the state that these predicates read.
 */
#include "Commands.h"

#include <cstring>

#include <QAction>

#include "ArticleFinder.h"
#include "ArticlePresenter.h"
#include "AttachmentActions.h"
#include "BookmarkSlots.h"
#include "BookmarksController.h"
#include "ConversionController.h"
#include "DocumentController.h"
#include "HelpCommands.h"
#include "MainWindow.h"
#include "ReadingHistory.h"
#include "WindowLayout.h"
#include "WindowSettings.h"
#include "settings/Localization.h"
#include "settings/RecentFiles.h"

namespace qbx {
namespace {

// The enabledWhen of commands that need nothing, such as OpenAction, ExitAction and the language
// items.
bool Always(const CommandState&) { return true; }
// Enabled only while a document is open, whatever is selected.
bool WithDocument(const CommandState& s) { return s.documentOpen; }
// Export, print and bookmarks work on exactly one node.
bool OneNode(const CommandState& s) { return s.documentOpen && s.selectedNodes == 1; }
// NoAttachmentSelected and AttachmentsSelected are exact opposites used as visibleWhen, so for any
// selection count the attachment menu shows one group and hides the other: with 0 selected, the
// view styles; with 1 or more, open, save and properties.
bool NoAttachmentSelected(const CommandState& s) { return s.selectedAttachments == 0; }
bool AttachmentsSelected(const CommandState& s) { return s.selectedAttachments > 0; }

// Each template instance is a separate plain function of one argument, as enabledWhen and
// checkedWhen require. ViewStyle<2>, for example, is true only when the attachment view style is
// 2, the value the ListShowAction row sets.
template <int Style>
bool ViewStyle(const CommandState& s) {
    return s.attachmentViewStyle == Style;
}
// One instance per encoding choice, used as the checkedWhen of the encoding group 2, so the item
// of the current choice is ticked.
template <EncodingChoice Choice>
bool EncodingIs(const CommandState& s) {
    return s.encodingChoice == Choice;
}
// Compares with the 0, 1 or 2 that ReadCommandState derives from the current language file.
template <int Language>
bool LanguageIs(const CommandState& s) {
    return s.language == Language;
}
// Tests bit `position` of the held-slot mask; position 0 is slot 1. Example: a mask of 0b101 (5)
// ticks positions 0 and 2, the items for slots 1 and 3. Its two parameters fit
// CommandRange::checkedWhen.
bool SlotHeld(const CommandState& s, int position) { return (s.bookmarkSlotsHeld >> position) & 1u; }
// Checks the script shown, for the script group 3, whose rows stay enabled even with no document.
template <ChineseScript Script>
bool ScriptIs(const CommandState& s) {
    return s.chineseScript == Script;
}
// Themes are numbered 0 light, 1 sepia, 2 dark and 3 the system's, matching the ChooseTheme calls
// in the table.
template <int Theme>
bool ThemeIs(const CommandState& s) {
    return s.theme == Theme;
}

// A toolbar of the View › Toolbar menu follows its item's tick.
void ToggleToolbar(MainWindow& w, const char* item, const char* toolbar) {
    // Runs after the action has toggled, so isChecked already gives the new tick. The toolbar is
    // found by the same object name that ReadCommandState reads its visibility from, which keeps
    // the tick and the toolbar in step.
    w.Layout().SetToolbarVisible(QString::fromLatin1(toolbar), w.Action(QString::fromLatin1(item))->isChecked());
}

}  // namespace

// Rows leave their trailing fields at the defaults: no checkedWhen means not checkable, group 0
// means not exclusive, and no visibleWhen means always shown. Checkable rows that share a group
// above 0 are exclusive: 1 attachment style, 2 encoding, 3 script, 4 language, 5 theme. The static
// is initialised once, on the first call; later calls return the same vector.
const std::vector<Command>& Commands() {
    using W = MainWindow;
    using S = CommandState;
    // clang-format off
    static const std::vector<Command> table = {
        // name, caption, hint, shortcut, icon, run, enabledWhen, checkedWhen, group, visibleWhen
        {"CopyAction", "拷贝(&C)", "复制|拷贝到粘贴板", "Ctrl+C", "edit-copy",
         [](W& w) { w.Article().CopyText(); },
         [](const S& s) { return s.documentOpen && s.contentSelection != 0; }},
        {"OpenAction", "打开(&O)...", "打开|打开一个Quirebox文档", "Ctrl+O", "document-open",
         [](W& w) { w.Documents().ChooseAndOpen(); }, Always},
        {"CloseAction", "关闭(&C)", "关闭|关闭当前文档", "", "document-close",
         [](W& w) { w.Documents().Close(); }, WithDocument},
        {"ExportAction", "导出(&E)...", "导出|将所选分支导出到磁盘上", "", "document-save-as",
         [](W& w) { w.Conversion().ExportSelection(); }, OneNode},
        {"ConvertAction", "转换文档(&V)...", "转换|把整个文档转换为 EPUB 电子书、PDF 文档、HTML 网站或文本文件", "",
         "x-office-document", [](W& w) { w.Conversion().ConvertDocument(); }, WithDocument},
        {"RescueReportAction", "恢复报告(&U)...", "恢复报告|恢复这个损坏文档时找到和丢失的内容", "", "dialog-information",
         [](W& w) { w.Documents().ShowRescueReport(); }, [](const S& s) { return s.rescued; }},
        {"MakeExeAction", "生成EXE文件(&M)...", "", "", "application-x-executable",
         [](W& w) { w.Conversion().MakeBook(); }, Always},
        {"PrintAction", "打印(&P)...", "打印|打印当前文本内容", "Ctrl+P", "document-print",
         [](W& w) { w.Conversion().PrintArticle(); }, OneNode},
        // The favourite's menu item and button may be disabled; its shortcut, F12, always runs.
        {"MyLoveAction", "我的最爱(&L)", "我的最爱|打开我最喜爱的Quirebox文档", "F12", "emblem-favorite",
         [](W& w) { w.Documents().OpenFavourite(); }, Always},
        {"ExitAction", "退出(&X)", "退出|结束应用程序", "Alt+F4", "application-exit",
         [](W& w) { w.close(); }, Always},
        {"SelAllAction", "全选(&A)", "全选|选择全部文本", "", "edit-select-all",
         [](W& w) { w.Article().SelectAllText(); },
         [](const S& s) { return s.documentOpen && s.contentSelection < s.contentLength; }},
        {"FindAction", "查找(&F)...", "查找|在当前文本中查找", "Ctrl+F", "edit-find",
         [](W& w) { w.Finder().ShowDialog(); }, WithDocument},
        {"FindNextAction", "查找下一个(&N)", "在当前文本中进行", "F3", "go-down",
         [](W& w) { w.Finder().FindNext(); }, WithDocument},
        // The standard edit commands act on whichever text control has the focus.
        {"EditCopy", "复制(&C)", "复制|复制选中的内容", "", "edit-copy",
         [](W&) { RunEditOperation(EditOperation::Copy); },
         [](const S& s) { return s.focused.selection; }},
        {"EditCut", "剪切(&T)", "剪切|剪切选中的内容", "Ctrl+X", "edit-cut",
         [](W&) { RunEditOperation(EditOperation::Cut); },
         [](const S& s) { return s.focused.selection && s.focused.editable; }},
        {"EditPaste", "粘贴(&P)", "粘贴|插入剪贴板的内容", "Ctrl+V", "edit-paste",
         [](W&) { RunEditOperation(EditOperation::Paste); },
         [](const S& s) { return s.focused.editable && s.focused.clipboardHasText; }},
        {"EditSelectAll", "全选(&A)", "全选|选择全部内容", "Ctrl+A", "edit-select-all",
         [](W&) { RunEditOperation(EditOperation::SelectAll); },
         [](const S& s) { return s.focused.text; }},
        {"EditUndo", "撤消(&U)", "撤消上一次操作", "Ctrl+Z", "edit-undo",
         [](W&) { RunEditOperation(EditOperation::Undo); },
         [](const S& s) { return s.focused.editable && s.focused.undo; }},
        {"StatusAction", "状态栏(&S)", "显示/隐藏状态栏", "", "view-paged",
         [](W& w) { w.Layout().SetStatusBarVisible(w.Action(QStringLiteral("StatusAction"))->isChecked()); }, Always, [](const S& s) { return s.statusBarShown; }},
        {"TitleAction", "标题栏(&L)", "标题栏|显示/隐藏标题栏", "", "sidebar-show",
         [](W& w) { w.Layout().SetLeftPaneVisible(w.Action(QStringLiteral("TitleAction"))->isChecked()); }, Always, [](const S& s) { return s.leftPaneShown; }},
        {"FileToolAction", "文件(&F)", "", "", "",
         [](W& w) { ToggleToolbar(w, "FileToolAction", "FileToolBar"); }, Always,
         [](const S& s) { return s.fileToolbarShown; }},
        {"ViewToolAction", "查看(&V)", "", "", "",
         [](W& w) { ToggleToolbar(w, "ViewToolAction", "ViewToolBar"); }, Always,
         [](const S& s) { return s.viewToolbarShown; }},
        {"OtherToolAction", "其他(&O)", "", "", "",
         [](W& w) { ToggleToolbar(w, "OtherToolAction", "OtherToolBar"); }, Always,
         [](const S& s) { return s.otherToolbarShown; }},
        {"ToolsAction", "重置工具栏(&R)", "重置工具栏|恢复工具栏成缺省值", "", "view-refresh",
         [](W& w) { w.Layout().ResetToolbars(); }, Always},
        {"WordWrapAction", "自动换行(&W)", "是否允许自动换行", "", "format-justify-left",
         [](W& w) { w.Article().SetWordWrap(w.Action(QStringLiteral("WordWrapAction"))->isChecked()); }, WithDocument, [](const S& s) { return s.wordWrap; }},
        {"BigFontAction", "字体放大(&B)", "当前文本的字体放大", "Ctrl+Shift+I", "zoom-in",
         [](W& w) { w.Article().Zoom(1); }, WithDocument},
        {"SmallFontAction", "字体缩小(&K)", "当前文本的字体缩小", "Ctrl+Shift+O", "zoom-out",
         [](W& w) { w.Article().Zoom(-1); }, WithDocument},
        // How the document's text reads; remembered per document.
        {"EncodingAutoAction", "自动识别(&A)", "按标题自动识别文档编码", "", "",
         [](W& w) { w.Documents().SetEncoding(EncodingChoice::Auto); }, WithDocument, EncodingIs<EncodingChoice::Auto>, 2},
        {"EncodingGb18030Action", "简体中文 GB18030(&G)", "按简体中文 GB18030 编码阅读文档", "", "",
         [](W& w) { w.Documents().SetEncoding(EncodingChoice::Gb18030); }, WithDocument, EncodingIs<EncodingChoice::Gb18030>, 2},
        {"EncodingBig5Action", "繁体中文 Big5(&B)", "按繁体中文 Big5 编码阅读文档", "", "",
         [](W& w) { w.Documents().SetEncoding(EncodingChoice::Big5); }, WithDocument, EncodingIs<EncodingChoice::Big5>, 2},
        {"EncodingUtf8Action", "Unicode UTF-8(&U)", "按 UTF-8 编码阅读文档", "", "",
         [](W& w) { w.Documents().SetEncoding(EncodingChoice::Utf8); }, WithDocument, EncodingIs<EncodingChoice::Utf8>, 2},
        {"EncodingShiftJisAction", "日文 Shift-JIS(&S)", "按日文 Shift-JIS 编码阅读文档", "", "",
         [](W& w) { w.Documents().SetEncoding(EncodingChoice::ShiftJis); }, WithDocument, EncodingIs<EncodingChoice::ShiftJis>, 2},
        // The script the tree, the article and the properties are shown in.
        {"ScriptStoredAction", "按原文(&O)", "按文档原有的简繁显示", "", "",
         [](W& w) { w.Documents().SetScript(ChineseScript::Stored); }, Always, ScriptIs<ChineseScript::Stored>, 3},
        {"ScriptSimplifiedAction", "简体(&S)", "以简体中文显示", "", "",
         [](W& w) { w.Documents().SetScript(ChineseScript::Simplified); }, Always, ScriptIs<ChineseScript::Simplified>, 3},
        {"ScriptTraditionalAction", "繁体(&T)", "以繁体中文显示", "", "",
         [](W& w) { w.Documents().SetScript(ChineseScript::Traditional); }, Always, ScriptIs<ChineseScript::Traditional>, 3},
        // The reading theme of the article, the tree, web pages and read-book mode.
        {"ThemeLightAction", "明亮(&L)", "以明亮的默认配色阅读", "", "",
         [](W& w) { ChooseTheme(w, 0); }, Always, ThemeIs<0>, 5},
        {"ThemeSepiaAction", "护眼(&S)", "以米黄底色阅读", "", "",
         [](W& w) { ChooseTheme(w, 1); }, Always, ThemeIs<1>, 5},
        {"ThemeDarkAction", "深色(&D)", "以深色底色阅读", "", "",
         [](W& w) { ChooseTheme(w, 2); }, Always, ThemeIs<2>, 5},
        {"ThemeSystemAction", "跟随系统(&Y)", "按系统的明暗配色阅读", "", "",
         [](W& w) { ChooseTheme(w, 3); }, Always, ThemeIs<3>, 5},
        {"FullScreen", "全屏(&U)", "全屏幕显示", "F11", "view-fullscreen",
         [](W& w) { w.Layout().SetFullScreen(w.Action(QStringLiteral("FullScreen"))->isChecked()); }, Always, [](const S& s) { return s.fullScreen; }},
        {"SliderAction", "读书模式(&R)", "读书模式|进入读书模式", "F9", "media-playback-start",
         [](W& w) { w.Article().ReadAsBook(w.Preferences()); }, WithDocument, [](const S& s) { return s.readBookOpen; }},
        {"OptionAction", "选项(&O)...", "选项|设置选项", "Alt+N", "preferences-system",
         [](W& w) { w.ShowOptions(); }, Always},
        {"HtmlViewAction", "", "以Html方式查看", "", "web-browser",
         [](W& w) { w.Article().ShowWebView(); },
         [](const S& s) { return s.documentOpen && s.webPageAvailable; },
         [](const S& s) { return s.webViewShown; }},
        {"AboutAction", "关于(&A)...", "关于本应用程序的一些信息", "", "help-about",
         [](W& w) { ShowAbout(&w); }, Always},
        {"ReadMeAction", "使用帮助(&U)", "使用帮助|教你如何使用Quirebox", "F1", "help-contents",
         [](W&) { ShowManual(); }, Always},
        {"HomePageAction", "访问作者主页(&V)", "访问作者主页|欢迎访问我们的网站", "", "go-home",
         [](W&) { VisitHomePage(); }, Always},
        {"EMailAction", "给作者写信(&W)", "给作者写信", "", "mail-send",
         [](W&) { MailAuthor(); }, Always},
        // The attachment list's menu: file commands for a selection, view styles without one.
        {"OpenAttachmentAction", "打开附件(&O)", "", "", "document-open",
         [](W& w) { w.Attachments().OpenSelected(); }, WithDocument, nullptr, 0, AttachmentsSelected},
        {"SaveAsAttachmentAction", "另存为(&S)...", "", "", "document-save-as",
         [](W& w) { w.Attachments().SaveSelected(); }, WithDocument, nullptr, 0, AttachmentsSelected},
        {"PropertyAttachmentAction", "属性(&P)...", "", "", "document-properties",
         [](W& w) { w.Attachments().ShowProperties(); },
         [](const S& s) { return s.documentOpen && s.selectedAttachments == 1; }, nullptr, 0, AttachmentsSelected},
        {"BigIconAction", "大图标(&I)", "", "", "view-list-icons",
         [](W& w) { w.Article().SetAttachmentStyle(0); }, WithDocument, ViewStyle<0>, 1, NoAttachmentSelected},
        {"SmallIconAction", "小图标(&M)", "", "", "view-list-icons",
         [](W& w) { w.Article().SetAttachmentStyle(1); }, WithDocument, ViewStyle<1>, 1, NoAttachmentSelected},
        {"ListShowAction", "列表(&L)", "", "", "view-list-text",
         [](W& w) { w.Article().SetAttachmentStyle(2); }, WithDocument, ViewStyle<2>, 1, NoAttachmentSelected},
        {"DetailAction", "详细资料(&R)", "", "", "view-list-details",
         [](W& w) { w.Article().SetAttachmentStyle(3); }, WithDocument, ViewStyle<3>, 1, NoAttachmentSelected},
        // The tree menu's export entry: Export under a caption of its own.
        {"ExporttoNormalMenuitem", "当前节点导出成普通文件(&E)", "", "", "",
         [](W& w) { w.Conversion().ExportSelection(); }, OneNode},
        // The reading history and the lasting bookmarks.
        {"BackAction", "后退(&B)", "后退|回到前一篇看过的文章", "Alt+Left", "go-previous",
         [](W& w) { w.History().Back(); }, [](const S& s) { return s.documentOpen && s.canGoBack; }},
        {"ForwardAction", "前进(&F)", "前进|去往后一篇看过的文章", "Alt+Right", "go-next",
         [](W& w) { w.History().Forward(); }, [](const S& s) { return s.documentOpen && s.canGoForward; }},
        {"AddBookmarkAction", "添加书签(&A)...", "添加书签|为当前文章添加书签和备注", "Ctrl+D", "bookmark-new",
         [](W& w) { w.BookmarkList().Add(); }, OneNode},
        // The interface language, switched at once.
        {"EnglishMenuItem", "&English", "", "", "",
         [](W& w) { w.UseLanguage(0); }, Always, LanguageIs<0>, 4},
        {"SimpliedChineseMenuitem", "简体中文(&S)", "", "", "",
         [](W& w) { w.UseLanguage(1); }, Always, LanguageIs<1>, 4},
        {"TraditionalChineseMenuItem", "繁體中文(&T)", "", "", "",
         [](W& w) { w.UseLanguage(2); }, Always, LanguageIs<2>, 4},
    };
    // clang-format on
    return table;
}

// Each row stands for `count` items made in the named menu, and every generator and predicate
// receives the item's 0-based position. The bookmark rows pass position + 1 to the slot calls, and
// (p + 1) % 10 maps position 9 (slot 10) to Ctrl+0 and Alt+0. The recent-file rows pass the
// position itself to OpenRecent, and their first item is named ListMenuItem instead of MenuItem1.
const std::vector<CommandRange>& CommandRanges() {
    using W = MainWindow;
    using S = CommandState;
    // Captions number from 1, so position 0 is labelled as slot 1. Both helper lambdas capture
    // nothing and convert to the function pointers the rows hold; they are used only while the
    // static below is first built.
    const auto bookmarkCaption = [](int position) { return BookmarkCaption(QStringLiteral("书签"), position + 1); };
    // The ampersand makes the number the menu mnemonic: position 0 becomes "&1".
    const auto recentCaption = [](int position) { return QStringLiteral("&%1").arg(position + 1); };
    // clang-format off
    static const std::vector<CommandRange> ranges = {
        // menu, count, name, caption, shortcut, run, enabledWhen, checkedWhen
        // Bookmarks: set with Ctrl+1 … Ctrl+0, go with Alt+1 … Alt+0; ticked while the slot holds a node.
        {"togglebookmark", BookmarkSlots::kCount,
         [](int p) { return QStringLiteral("bookmark%1").arg(p + 1); }, bookmarkCaption,
         [](int p) { return QStringLiteral("Ctrl+%1").arg((p + 1) % 10); },
         [](W& w, int p) { w.Bookmarks().Toggle(p + 1); }, WithDocument, SlotHeld},
        {"gobookmark", BookmarkSlots::kCount,
         [](int p) { return QStringLiteral("gobookmark%1").arg(p + 1); }, bookmarkCaption,
         [](int p) { return QStringLiteral("Alt+%1").arg((p + 1) % 10); },
         [](W& w, int p) { w.Bookmarks().Go(p + 1); }, WithDocument, SlotHeld},
        // The recent files, in the File menu and in the Open button's drop-down.
        {"RecentFileMenuitem", RecentFiles::kCount,
         [](int p) { return p == 0 ? QStringLiteral("ListMenuItem") : QStringLiteral("MenuItem%1").arg(p + 1); },
         recentCaption, nullptr, [](W& w, int p) { w.Documents().OpenRecent(p); }, Always},
        {"RecentPopupMenu", RecentFiles::kCount,
         [](int p) { return QStringLiteral("RecentPopupMenuItem%1").arg(p + 1); },
         recentCaption, nullptr, [](W& w, int p) { w.Documents().OpenRecent(p); }, Always},
    };
    // clang-format on
    return ranges;
}

// A linear strcmp scan of the table by object name. It returns the first match, or nullptr when no
// command has that name; the pointer stays valid because the table is a static that is never
// changed.
const Command* FindCommand(const char* name) {
    for (const Command& c : Commands())
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

// enabledWhen is called without a check, so every row must set it. checked stays empty, marking
// the command as not checkable, unless checkedWhen is set; visible stays true unless visibleWhen
// is set.
CommandStatus DecideCommand(const Command& command, const CommandState& state) {
    CommandStatus status;
    status.enabled = command.enabledWhen(state);
    if (command.checkedWhen) status.checked = command.checkedWhen(state);
    if (command.visibleWhen) status.visible = command.visibleWhen(state);
    return status;
}

}  // namespace qbx
