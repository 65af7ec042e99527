/*
 * Finds, for the characters a PDF shows, which glyph each installed font draws them with.
 * fontconfig locates the font file by its PostScript name and FreeType reads its character map.
 * FaceNamed loads each font once into faces_, with a map from glyph index back to shown character;
 * ShownTwin and BeyondFirstPlane answer from that map and from FreeType lookups. The ShownText is
 * held by reference, so it must outlive this object.
 */
#include "SharedGlyphs.h"

#include <fontconfig/fontconfig.h>

#include <ft2build.h>
#include <QList>
#include FT_FREETYPE_H

namespace qbx {

// A font's glyph for each shown character it draws: looked up once per font.
struct SharedGlyphs::Face {
    FT_Face face = nullptr;
    std::unordered_map<FT_UInt, char32_t> shownByGlyph;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

void ShownText::Add(QStringView text) {
    // Each character is recorded once, because insert reports true only the first time, so
    // beyondFirstPlane keeps first-appearance order without repeats. toUcs4 joins surrogate pairs,
    // so a character above 0xFFFF arrives whole.
    for (const char32_t c : text.toUcs4())
        if (characters.insert(c).second && c > 0xFFFF) beyondFirstPlane.push_back(c);
}

SharedGlyphs::SharedGlyphs(const ShownText& shown) : shown_(shown) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) library_ = library;
}

SharedGlyphs::~SharedGlyphs() {
    // Faces are released before the library, since tearing down the FreeType library also frees
    // its faces.
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

SharedGlyphs::Face* SharedGlyphs::FaceNamed(const QByteArray& font) {
    auto found = faces_.find(font);
    if (found != faces_.end()) return found->second.get();
    auto face = std::make_unique<Face>();
    // The installed file (and face, in a collection) of that PostScript name.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(font.constData()));
    FcObjectSet* wanted = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, wanted);
    FcChar8* file = nullptr;
    int index = 0;
    // Only the first match is used. When any step fails, the Face is still cached with a null
    // handle, so the font is not searched again and callers see no glyphs for it.
    if (library_ && fonts && fonts->nfont > 0 &&
        FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetInteger(fonts->fonts[0], FC_INDEX, 0, &index) == FcResultMatch &&
        FT_New_Face(static_cast<FT_Library>(library_), reinterpret_cast<const char*>(file), index, &face->face) != 0)
        face->face = nullptr;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(wanted);
    FcPatternDestroy(pattern);
    // Characters come from the set in ascending order and emplace keeps the first entry, so a
    // glyph shared by two shown characters maps to the lower one. Glyph 0, which means no glyph,
    // is skipped.
    if (face->face)
        for (const char32_t c : shown_.characters)
            if (const FT_UInt glyph = FT_Get_Char_Index(face->face, c)) face->shownByGlyph.emplace(glyph, c);
    return faces_.emplace(font, std::move(face)).first->second.get();
}

char32_t SharedGlyphs::ShownTwin(const QByteArray& font, char32_t code) {
    if (shown_.characters.count(code)) return 0;
    Face* face = FaceNamed(font);
    if (!face->face) return 0;
    const FT_UInt glyph = FT_Get_Char_Index(face->face, code);
    // Glyph 0 means the font lacks the character, so no twin is sought.
    const auto twin = glyph ? face->shownByGlyph.find(glyph) : face->shownByGlyph.end();
    return twin != face->shownByGlyph.end() ? twin->second : 0;
}

std::vector<char32_t> SharedGlyphs::BeyondFirstPlane(const QByteArray& font, const std::vector<QByteArray>& before) {
    std::vector<char32_t> drawn;
    Face* face = FaceNamed(font);
    if (!face->face) return drawn;
    std::vector<FT_Face> earlier;
    for (const QByteArray& name : before)
        if (Face* other = FaceNamed(name); other->face && other != face) earlier.push_back(other->face);
    for (const char32_t c : shown_.beyondFirstPlane) {
        if (!FT_Get_Char_Index(face->face, c)) continue;
        bool drawnBefore = false;
        for (FT_Face other : earlier) drawnBefore = drawnBefore || FT_Get_Char_Index(other, c);
        if (!drawnBefore) drawn.push_back(c);
    }
    return drawn;
}

}  // namespace qbx
