#include "RtfReader.h"

namespace qbx {
namespace {

// Collects the displayed text only, as the built document would hold it: a
// table's start counts as a line end, and each cell ends with one. (Rows with
// fewer cells than the table has columns are where the two can differ.)
class TextSink : public RtfSink {
public:
    void Text(const QString& text, const RtfCharFormat&, const RtfParaFormat& para) override {
        Place(para);
        out += text;
    }
    void LineBreak(const RtfCharFormat&, const RtfParaFormat& para) override {
        Place(para);
        out += u'\n';
    }
    void ParagraphEnd(const RtfParaFormat& para) override {
        Place(para);
        out += u'\n';
    }
    void CellEnd(const RtfParaFormat& para) override {
        Place(para);
        out += u'\n';
    }
    void RowEnd(int) override {}
    void Picture(const RtfPicture&, const RtfCharFormat&, const RtfParaFormat& para) override {
        Place(para);
        out += QChar::ObjectReplacementCharacter;
    }
    void LinkStart(const QString&) override {}
    void LinkEnd() override {}
    void Finish(const RtfParaFormat&) override {}
    QString out;

private:
    void Place(const RtfParaFormat& para) {
        if (para.inTable && !inTable_) out += u'\n';
        inTable_ = para.inTable;
    }
    bool inTable_ = false;
};

}  // namespace

QString RtfDisplayedText(std::string_view rtf, int codePage) {
    TextSink sink;
    ReadRtf(rtf, sink, codePage);
    sink.out.replace(QChar::Nbsp, u' ');  // as a document's plain text shows it
    return sink.out;
}

}  // namespace qbx
