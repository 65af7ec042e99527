/*
 * Converts between the settings' stored colours and fonts and Qt's QColor and QFont. Colours use a
 * packed RGB int with a flag for palette colours. Fonts use a FontRecord whose style bits map to
 * bold, italic, underline and strike-out. RecordFromFont keeps a colour and character set given by
 * the caller, because QFont carries neither.
 */
#include "ViewLook.h"

#include <QApplication>
#include <QPalette>

namespace qbx {

QColor QColorFromStored(StoredColor color) {
    if (color & kSystemColorFlag) {
        const QPalette p = QApplication::palette();
        // The low byte picks a palette role; any index not listed gets the Window colour.
        switch (color & 0xFF) {
        case 5:
            return p.color(QPalette::Base);  // window background
        case 8:
            return p.color(QPalette::Text);  // window text
        case 15:
            return p.color(QPalette::Button);  // button face
        case 13:
            return p.color(QPalette::Highlight);  // highlight
        default:
            return p.color(QPalette::Window);
        }
    }
    const auto c = static_cast<uint32_t>(color);
    // Red sits in the low byte: 0x336699 gives red 0x99, green 0x66, blue 0x33.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

StoredColor StoredColorFromQColor(const QColor& color) {
    // Alpha is dropped; only the three channels are stored.
    return static_cast<StoredColor>(color.red() | color.green() << 8 | color.blue() << 16);
}

QFont FontFromRecord(const FontRecord& record) {
    QFont f;
    // An empty name or a size of zero or less leaves QFont's default family or size.
    if (!record.Name.isEmpty()) f.setFamilies({record.Name});
    if (record.Size > 0) f.setPointSize(record.Size);
    f.setBold(record.Style & kFontBold);
    f.setItalic(record.Style & kFontItalic);
    f.setUnderline(record.Style & kFontUnderline);
    f.setStrikeOut(record.Style & kFontStrikeOut);
    return f;
}

FontRecord RecordFromFont(const QFont& font, StoredColor color, int32_t charset) {
    FontRecord r;
    r.Color = color;
    r.Charset = charset;
    // Falls back to family() when families() is empty.
    r.Name = font.families().value(0, font.family());
    // A font sized in pixels reports -1 here, which FontFromRecord then skips as no size.
    r.Size = font.pointSize();
    r.Style = static_cast<uint8_t>((font.bold() ? kFontBold : 0) | (font.italic() ? kFontItalic : 0) |
                                   (font.underline() ? kFontUnderline : 0) | (font.strikeOut() ? kFontStrikeOut : 0));
    return r;
}

}  // namespace qbx
