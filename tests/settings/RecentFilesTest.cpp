/*
 * Tests the recently opened files list: each Add puts its path in the first place and moves the
 * others down, and the five places are read back with Item. A second test wires the list to two
 * menus of five numbered actions each, checks the text and visibility of each action, and checks
 * that hiding and showing the list keeps the order. The last test checks CompactPath, which
 * shortens a path for a menu.
 */
#include "settings/RecentFiles.h"

#include <gtest/gtest.h>

#include "support/QtPrinting.h"

#include <QAction>
#include <QMenu>

namespace qbx {
namespace {

// Reads every place from 0 to kCount - 1, empty ones as "", so each expected list needs one string
// per place.
QStringList Items(const RecentFiles& m) {
    QStringList out;
    for (int i = 0; i < RecentFiles::kCount; ++i) out << m.Item(i);
    return out;
}

TEST(RecentFilesTest, AddKeepsTheMostRecentFirst) {
    const struct {
        const char* name;
        QStringList adds;
        QStringList items;
    } cases[] = {
        {"one", {"a"}, {"a", "", "", "", ""}},
        {"already first changes nothing", {"a", "b", "b"}, {"b", "a", "", "", ""}},
        {"from position 3 to the top", {"e", "d", "c", "b", "a", "d"}, {"d", "a", "b", "c", "e"}},
        {"a sixth overwrites the oldest", {"a", "b", "c", "d", "e", "f"}, {"f", "e", "d", "c", "b"}},
        {"letter case makes another entry", {"/x/A.qbx", "/x/a.qbx"}, {"/x/a.qbx", "/x/A.qbx", "", "", ""}},
        // As loading does it: FileList4 .. FileList0, with FileList0 empty and FileList1 set.
        {"an empty first entry keeps its place", {"", "", "", "x", ""}, {"", "x", "", "", ""}},
    };
    for (const auto& c : cases) {
        // A new list for each case, so no case starts with another's order.
        RecentFiles m;
        for (const QString& p : c.adds) m.Add(p);
        EXPECT_EQ(Items(m), c.items) << c.name;
    }
}

TEST(RecentFilesTest, MenusShowNumberedCompactedEntries) {
    QMenu parent, popup;
    for (int i = 1; i <= 5; ++i) {
        parent.addAction(QString("&%1").arg(i));
        popup.addAction(QString::number(i));
    }
    RecentFiles m;
    m.ParentItem = &parent;
    m.PopupMenu = &popup;
    const QString longPath = "/home/someone/documents/library/old books/poems & songs.qbx";
    // Each add goes first, so the order becomes /b.qbx, the long path, then the empty entry, whose
    // action is hidden.
    for (const QString& p : {QString(), longPath, QString("/b.qbx")}) m.Add(p);
    // Positions: "/b.qbx", the long path, "" (the empty first add), ...
    EXPECT_EQ(parent.actions()[0]->text(), "&1 /b.qbx");
    // The path is compacted and its & doubled, so the menu shows the character instead of taking
    // it as a shortcut marker.
    EXPECT_EQ(parent.actions()[1]->text(), "&2 /home/.../poems && songs.qbx");
    EXPECT_LE(CompactPath(longPath).size(), 34);
    EXPECT_TRUE(parent.actions()[1]->isVisible());
    EXPECT_FALSE(parent.actions()[2]->isVisible());
    EXPECT_EQ(popup.actions()[1]->text(), parent.actions()[1]->text());
    EXPECT_EQ(m.Item(1), longPath);  // opening uses the full path

    m.SetVisible(false);
    EXPECT_FALSE(parent.menuAction()->isVisible());
    EXPECT_FALSE(popup.actions()[0]->isVisible());
    m.Add("/c.qbx");  // the order still changes while hidden
    m.SetVisible(true);
    EXPECT_EQ(parent.actions()[0]->text(), "&1 /c.qbx");
    EXPECT_EQ(parent.actions()[1]->text(), "&2 /b.qbx");
    EXPECT_TRUE(popup.actions()[0]->isVisible());
}

TEST(RecentFilesTest, CompactPath) {
    EXPECT_EQ(CompactPath("/short/path.qbx"), "/short/path.qbx");
    EXPECT_EQ(CompactPath("/aaaaaaaaaa/bbbbbbbbbb/cccccccccc/file.qbx"), "/aaaaaaaaaa/.../file.qbx");
    // A name that fits alone is shown whole, without a "..." that would
    // suggest a cut; a longer one keeps its start and its extension.
    EXPECT_EQ(CompactPath("/folder/" + QString(27, u'n') + ".qbx"), QString(27, u'n') + ".qbx");
    // 40 n plus ".qbx" is 44 characters; 16 + 3 + 11 + 4 gives 34, the limit checked above.
    EXPECT_EQ(CompactPath("/x/" + QString(40, u'n') + ".qbx"), QString(16, u'n') + "..." + QString(11, u'n') + ".qbx");
    // 16 + 3 + 1 + 14 also gives 34: a long extension leaves one character of the name's end.
    EXPECT_EQ(CompactPath("/x/" + QString(40, u'n') + ".documentation"),
              QString(16, u'n') + "..." + QString(1, u'n') + ".documentation");
    EXPECT_EQ(CompactPath("/x/" + QString(40, u'n')), QString(16, u'n') + "..." + QString(15, u'n'));
    // The folder is too long to keep beside the 25-character name, so it becomes "..." and the
    // result is 30 characters.
    EXPECT_EQ(CompactPath("/" + QString(30, u'd') + "/" + QString(25, u'n')), "/.../" + QString(25, u'n'));
}

}  // namespace
}  // namespace qbx
