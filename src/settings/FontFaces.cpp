/*
 * Registers font substitutions with Qt so that Windows face names found in settings and documents
 * resolve to installed faces. Each row pairs a group of Windows names with one preference list.
 * Every name in the row receives that list plus a fallback face for rarer hanzi.
 */
#include "FontFaces.h"

#include <QFont>
#include <QStringList>

#include "text/TextShaping.h"

namespace qbx {
namespace {

// Every name in windowsNames gets the same substitute list.
struct FaceRow {
    QStringList windowsNames;
    QStringList installed;  // in order of preference
};

// The lists are shared by the rows below, and several appear as a later choice in more than one
// list.
const QStringList kSongTi = {"Noto Serif CJK SC", "AR PL UMing CN", "Noto Sans CJK SC", "WenQuanYi Zen Hei"};
const QStringList kHeiTi = {"Noto Sans CJK SC", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei"};
const QStringList kKaiTi = {"AR PL UKai CN", "Noto Serif CJK SC", "Noto Sans CJK SC"};
const QStringList kMingTi = {"Noto Serif CJK TC", "AR PL UMing TW", "Noto Sans CJK TC"};
const QStringList kSans = {"DejaVu Sans", "Liberation Sans", "Noto Sans", "Noto Sans CJK SC"};
const QStringList kSerif = {"DejaVu Serif", "Liberation Serif", "Noto Serif", "Noto Serif CJK SC"};
const QStringList kMono = {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono CJK SC"};

}  // namespace

void InstallFontSubstitutions() {
    // The rows are built on each call; calling more than once adds the same substitutes again
    // through QFont::insertSubstitutions.
    const FaceRow rows[] = {
        {{"宋体", "SimSun", "新宋体", "NSimSun", "仿宋", "仿宋_GB2312", "FangSong"}, kSongTi},
        {{"黑体", "SimHei", "微软雅黑", "Microsoft YaHei", "幼圆", "YouYuan"}, kHeiTi},
        {{"楷体", "楷体_GB2312", "KaiTi", "KaiTi_GB2312"}, kKaiTi},
        {{"细明体", "新细明体", "MingLiU", "PMingLiU", "標楷體", "DFKai-SB"}, kMingTi},
        {{"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Tahoma", "Verdana", "Arial",
          "Helvetica"},
         kSans},
        {{"Times New Roman", "Times", "MS Serif", "Georgia"}, kSerif},
        {{"Courier New", "Courier", "Fixedsys", "Lucida Console"}, kMono},
    };
    // Each ends with the face of the hanzi the CJK faces lack (Extension B).
    for (const FaceRow& row : rows)
        for (const QString& name : row.windowsNames)
            QFont::insertSubstitutions(name, row.installed + QStringList{HanFallbackFace()});
}

}  // namespace qbx
