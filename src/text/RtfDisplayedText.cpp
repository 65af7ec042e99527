#include <algorithm>

#include "RtfCellLimit.h"
#include "RtfReader.h"

namespace qbx {
namespace {

// Collects the displayed text only, as the built document would hold it: a
// table's start counts as a line end, and each cell ends with one. A row's
// text waits until the row ends, to know whether it starts a table.
class TextSink : public RtfSink {
public:
    void Text(const QString& text, const RtfCharFormat&, const RtfParaFormat& para) override { Place(para) += text; }
    void LineBreak(const RtfCharFormat&, const RtfParaFormat& para) override { Place(para) += u'\n'; }
    void ParagraphEnd(const RtfParaFormat& para) override { Place(para) += u'\n'; }
    void CellEnd(const RtfParaFormat& para) override {
        Place(para) += u'\n';
        ++cells_;
        cellOpen_ = false;
    }
    void RowEnd(int) override { PutRow(); }
    void Picture(const RtfPicture&, const RtfCharFormat&, const RtfParaFormat& para) override {
        Place(para) += QChar::ObjectReplacementCharacter;
    }
    void LinkStart(const QString&) override {}
    void LinkEnd() override {}
    void Finish(const RtfParaFormat&) override { PutRow(); }
    QString out;

private:
    // Where text with this paragraph format goes: the row, or the text.
    QString& Place(const RtfParaFormat& para) {
        if (para.inTable) {
            cellOpen_ = true;
            return row_;
        }
        PutRow();
        split_.TableEnded();
        return out;
    }
    void PutRow() {
        if (row_.isEmpty() && !cellOpen_) return;
        if (split_.StartsTable(std::max(1, cells_ + (cellOpen_ ? 1 : 0)))) out += u'\n';
        out += row_;
        row_.clear();
        cells_ = 0;
        cellOpen_ = false;
    }
    RtfTableSplit split_;
    QString row_;
    int cells_ = 0;
    bool cellOpen_ = false;
};

}  // namespace

QString RtfDisplayedText(std::string_view rtf, int codePage) {
    TextSink sink;
    ReadRtf(rtf, sink, codePage);
    sink.out.replace(QChar::Nbsp, u' ');  // as a document's plain text shows it
    return sink.out;
}

}  // namespace qbx
