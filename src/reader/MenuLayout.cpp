/*
 * Holds the window's menus and toolbars as constant tables. Each function builds its vector once,
 * on the first call, as a function-local static, and returns the same object on every later call.
 * Main menus are kept in menu-bar order, while the other menus are looked up by name. The toolbar
 * rows give each bar's design place, and the reset table gives the places used when the bars are
 * put back.
 */
#include "MenuLayout.h"

namespace qbx {

const std::vector<MenuRow>& MainMenuTable() {
    static const std::vector<MenuRow> menus = {
        {"FileMenuItem",
         "文件(&F)",
         {"OpenAction", "CloseAction", "-", "ExportAction", "ConvertAction", "MakeExeAction", "PrintAction",
          "RescueReportAction", "-", ">RecentFileMenuitem", "-", "MyLoveMenuItem", "-MyLoveNextMenuItem",
          "ExitAction"}},
        {"EditMenuItem", "编辑(&E)", {"CopyAction", "-", "SelAllAction", "FindAction", "FindNextAction"}},
        {"ViewMenuItem",
         "查看(&V)",
         {"StatusAction", "TitleAction", ">ToolbarsMenuitem", "WordWrapAction", "BigFontAction", "SmallFontAction", "-",
          ">EncodingMenuItem", ">ChineseScriptMenuItem", ">ThemeMenuItem", "-", "FullScreen", "SliderAction", "-",
          "OptionAction", "-", ">LanguageMenuItem"}},
        {"GoMenuItem", "转到(&G)", {"BackAction", "ForwardAction", "-", "AddBookmarkAction"}},
        {"HelpMenuItem", "帮助(&H)", {"AboutAction", "ReadMeAction", "-", "HomePageAction", "EMailAction"}},
    };
    return menus;
}

const std::vector<MenuRow>& OtherMenuTable() {
    static const std::vector<MenuRow> menus = {
        {"RecentFileMenuitem", "最近打开Quirebox(&R)", {}},
        {"ToolbarsMenuitem", "工具栏(&T)", {"FileToolAction", "ViewToolAction", "OtherToolAction", "-", "ToolsAction"}},
        {"LanguageMenuItem",
         "语言(Lan&guage)",
         {"EnglishMenuItem", "SimpliedChineseMenuitem", "TraditionalChineseMenuItem"}},
        {"ChineseScriptMenuItem",
         "简繁显示(&H)",
         {"ScriptStoredAction", "-", "ScriptSimplifiedAction", "ScriptTraditionalAction"}},
        {"ThemeMenuItem",
         "阅读主题(&M)",
         {"ThemeLightAction", "ThemeSepiaAction", "ThemeDarkAction", "-", "ThemeSystemAction"}},
        {"EncodingMenuItem",
         "文字编码(&E)",
         {"EncodingAutoAction", "-", "EncodingGb18030Action", "EncodingBig5Action", "EncodingUtf8Action",
          "EncodingShiftJisAction"}},
        {"TreeViewPopupMenu", "", {">togglebookmark", ">gobookmark", "-", "ExporttoNormalMenuitem"}},
        {"togglebookmark", "设置书签(&T)", {}},
        {"gobookmark", "转到书签(&G)", {}},
        {"RichEditPopupMenu", "", {"CopyAction", "SelAllAction"}},
        {"ControlPopMenu", "", {"FileToolAction", "ViewToolAction", "OtherToolAction", "-", "ToolsAction"}},
        {"AttachMentPopMenu",
         "",
         {"OpenAttachmentAction", "SaveAsAttachmentAction", "-", "PropertyAttachmentAction", "BigIconAction",
          "SmallIconAction", "ListShowAction", "DetailAction"}},
        {"RecentPopupMenu", "", {}},
    };
    return menus;
}

const std::vector<ToolbarRow>& ToolbarTable() {
    // The bars lie side by side on one row with 13-pixel gaps: 11 + 104 = 115 and the next bar
    // starts at 128; 128 + 205 = 333 and the last starts at 346.
    static const std::vector<ToolbarRow> toolbars = {
        {"FileToolBar", "文件工具栏", 11, 2, 104, {"OpenAction", "-", "MyLoveToolButton", "-", "PrintAction"}},
        {"OtherToolBar",
         "其他工具栏",
         128,
         2,
         205,
         {"CopyAction", "-", "FindAction", "-", "AboutAction", "ReadMeAction", "-", "HomePageAction", "EMailAction",
          "-", "ExitAction"}},
        {"ViewToolBar",
         "查看工具栏",
         346,
         2,
         224,
         {"BackAction", "ForwardAction", "-", "StatusAction", "TitleAction", "WordWrapAction", "-", "BigFontAction",
          "SmallFontAction", "-", "SliderAction"}},
    };
    return toolbars;
}

const std::vector<ToolbarReset>& ToolbarResetTable() {
    // Each bar keeps the left edge and width of its design row, but its top is 30 instead of 2;
    // the rows are in a different order from ToolbarTable.
    static const std::vector<ToolbarReset> table = {
        {"OtherToolBar", 128, 30, 205},
        {"ViewToolBar", 346, 30, 224},
        {"FileToolBar", 11, 30, 104},
    };
    return table;
}

}  // namespace qbx
