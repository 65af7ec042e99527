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

namespace qbx {

class SharedGlyphs {
public:
    // `shown`: every character the PDF shows.
    explicit SharedGlyphs(std::set<char32_t> shown);
    ~SharedGlyphs();
    SharedGlyphs(const SharedGlyphs&) = delete;
    SharedGlyphs& operator=(const SharedGlyphs&) = delete;

    // The shown character that the installed font of PostScript name `font`
    // draws with the glyph of `code`; 0 when `code` is itself shown, or the
    // font or any such character is not found.
    char32_t ShownTwin(const QByteArray& font, char32_t code);

private:
    struct Face;
    Face* FaceNamed(const QByteArray& font);
    std::set<char32_t> shown_;
    void* library_ = nullptr;  // FreeType's
    std::map<QByteArray, std::unique_ptr<Face>> faces_;
};

}  // namespace qbx
