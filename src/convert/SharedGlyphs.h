// Which character a PDF glyph stands for, told from the font itself. A font
// may draw two characters with one glyph (户 and 戶 in a simplified Chinese
// face, 胶 and 㬵 in a Japanese one, 风 and the radical ⻛), and Qt's PDF
// writer names such a glyph by the lowest of them, which may not be the
// character on the page.
#pragma once

#include <QByteArray>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include <QStringView>

namespace qbx {

// Every character a PDF shows; those beyond the first plane also in the
// order they first appear, as the PDF writer numbers their glyphs.
struct ShownText {
    std::set<char32_t> characters;
    std::vector<char32_t> beyondFirstPlane;
    void Add(QStringView text);
};

class SharedGlyphs {
public:
    explicit SharedGlyphs(const ShownText& shown);
    ~SharedGlyphs();
    SharedGlyphs(const SharedGlyphs&) = delete;
    SharedGlyphs& operator=(const SharedGlyphs&) = delete;

    // The shown character that the installed font of PostScript name `font`
    // draws with the glyph of `code`; 0 when `code` is itself shown, or the
    // font or any such character is not found.
    char32_t ShownTwin(const QByteArray& font, char32_t code);
    // The shown characters beyond the first plane that the font draws and
    // none of the fonts `before` it does, in the order they first appear:
    // Qt's writer gives their glyphs no text.
    std::vector<char32_t> BeyondFirstPlane(const QByteArray& font, const std::vector<QByteArray>& before = {});

private:
    struct Face;
    Face* FaceNamed(const QByteArray& font);
    const ShownText& shown_;
    void* library_ = nullptr;  // FreeType's
    std::map<QByteArray, std::unique_ptr<Face>> faces_;
};

}  // namespace qbx
