// Keeps a table row to the 63 cells word processors allow. A body may hold a
// row of thousands of cells, and a table is as wide as its widest row: every
// later row would get that many cells, and laying out or printing them takes
// minutes. A longer row goes on in the next row, 63 cells at a time, so all
// the text stays, in order, and the work stays proportional to the body.
// (Putting the rest into the last cell instead would make one row as tall as
// many pages, and a row is drawn whole on every page it touches.)
#pragma once

#include <algorithm>

#include "RtfReader.h"

namespace qbx {

class RtfCellLimit : public RtfSink {
public:
    static constexpr int kMaxCells = 63;

    explicit RtfCellLimit(RtfSink& target) : target_(target) {}

    void Begin(const RtfTables& tables) override {
        RtfSink::Begin(tables);
        target_.Begin(tables);
    }
    void Text(const QString& text, const RtfCharFormat& chr, const RtfParaFormat& para) override {
        Before(para);
        target_.Text(text, chr, para);
    }
    void LineBreak(const RtfCharFormat& chr, const RtfParaFormat& para) override {
        Before(para);
        target_.LineBreak(chr, para);
    }
    void ParagraphEnd(const RtfParaFormat& para) override {
        Before(para);
        target_.ParagraphEnd(para);
    }
    void CellEnd(const RtfParaFormat& para) override {
        Before(para);
        target_.CellEnd(para);
        full_ = ++cells_ == kMaxCells;
    }
    void RowEnd(int cellCount) override {
        full_ = false;
        cells_ = 0;
        target_.RowEnd(std::min(cellCount, kMaxCells));
    }
    void Picture(const RtfPicture& picture, const RtfCharFormat& chr, const RtfParaFormat& para) override {
        Before(para);
        target_.Picture(picture, chr, para);
    }
    void LinkStart(const QString& url) override { target_.LinkStart(url); }
    void LinkEnd() override { target_.LinkEnd(); }
    void Finish(const RtfParaFormat& lastPara) override { target_.Finish(lastPara); }

private:
    // A row that has all its cells ends before anything more goes into it.
    void Before(const RtfParaFormat& para) {
        if (!para.inTable) {
            full_ = false;
            cells_ = 0;
        } else if (full_) {
            RowEnd(kMaxCells);
        }
    }

    RtfSink& target_;
    int cells_ = 0;      // cells the current row has ended
    bool full_ = false;  // ... all it may have
};

// Where the content view ends a table and starts another: at a row of
// another width (a table takes rows of one width, and padding short rows to
// the widest would cost what the body never paid for), and past 2,000 cells
// (a view lays a changed table out whole, and a long table arrives in many
// steps). The displayed text follows the same rule.
class RtfTableSplit {
public:
    static constexpr int kMaxTableCells = 2000;
    // A row of `cells` cells goes in: true when it starts a table.
    bool StartsTable(int cells) {
        if (rows_ > 0 && cells == width_ && (rows_ + 1) * width_ <= kMaxTableCells) {
            ++rows_;
            return false;
        }
        width_ = cells;
        rows_ = 1;
        return true;
    }
    void TableEnded() { rows_ = 0; }

private:
    int width_ = 0, rows_ = 0;
};

}  // namespace qbx
