// The RTF control words the reader knows, looked up by name.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace qbx::rtf {

enum class Word : uint8_t {
    Unknown,
    Rtf,
    Ansicpg,
    Pc,
    Pca,
    Mac,
    Deff,
    FontTable,
    ColorTable,
    F,
    Fcharset,
    Red,
    Green,
    Blue,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Super,
    Sub,
    NoSuperSub,
    Up,
    Dn,
    Plain,
    Fs,
    Cf,
    Cb,
    Highlight,
    Par,
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Line,
    Tab,
    Page,
    Trowd,
    Cellx,
    Intbl,
    Cell,
    Row,
    NestCell,
    NestRow,
    Uc,
    U,
    Bin,
    Pict,
    PngBlip,
    JpegBlip,
    OtherBlip,
    WmfBlip,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    Field,
    FldInst,
    FldRslt,
    SkipDest,
    TextDest,
    Char,
    // Lists: the tables that define them and the paragraphs that use them.
    ListTable,
    ListOverrideTable,
    List,
    ListLevel,
    ListId,
    LevelNfc,
    LevelStartAt,
    LevelFollow,
    LevelLegal,
    LevelText,
    ListOverride,
    Ls,
    Ilvl,
    ListText,
    // Shapes and drawing objects: text boxes and their fallback.
    Shape,
    ShapeText,
    ShapeResult,
    NestTableProps,
};

struct WordInfo {
    Word word;
    char16_t ch = 0;  // for Word::Char
};

// Every known control word by name; symbols (\\bullet, \\emdash, ...) map to Word::Char.
const std::unordered_map<std::string_view, WordInfo>& Words();

}  // namespace qbx::rtf
