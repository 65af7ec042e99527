// The sink that builds a QTextDocument from the RTF reader's events.
#pragma once

#include <QColor>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <functional>
#include <vector>

#include "LongWords.h"
#include "PageStyle.h"
#include "ReadableColor.h"
#include "RtfCellLimit.h"
#include "RtfDocument.h"
#include "RtfReader.h"
#include "WmfPicture.h"

namespace qbx {

class DocumentSink : public RtfSink {
public:
    static constexpr double kTwipsPerPixel = 15.0;  // at 96 dots per inch

    explicit DocumentSink(QTextDocument& doc, const PageStyle& page = {}) : doc_(doc), cursor_(&doc), page_(page) {
        if (page_.lineHeight != 100) cursor_.setBlockFormat(BlockFormat({}));
    }

    void Text(const QString& text, const RtfCharFormat& chr, const RtfParaFormat& para) override {
        if (InRow(para, [=, this] { Text(text, chr, para); })) return;
        Place(para);
        cursor_.insertText(longWords_.Apply(text), CharFormat(chr));
        produced_ = true;
    }
    void LineBreak(const RtfCharFormat& chr, const RtfParaFormat& para) override {
        if (InRow(para, [=, this] { LineBreak(chr, para); })) return;
        Place(para);
        longWords_.Reset();
        cursor_.insertText(QString(QChar::LineSeparator), CharFormat(chr));
    }
    void ParagraphEnd(const RtfParaFormat& para) override {
        if (InRow(para, [=, this] { ParagraphEnd(para); })) return;
        Place(para);
        SetBlockFormat(para);
        longWords_.Reset();
        cursor_.insertBlock();  // the new block starts with the same format
    }
    void CellEnd(const RtfParaFormat& para) override {
        longWords_.Reset();
        if (InRow(para, [=, this] { CellEnd(para); })) {
            ++rowCells_;
            cellOpen_ = false;
            return;
        }
        Place(para);
        SetBlockFormat(para);
        cellDone_ = true;
    }
    // A row is as wide as the cells it ended; the cells its \cellx words
    // declare beyond those are not made up.
    void RowEnd(int) override {
        longWords_.Reset();
        PutRow();
    }
    void Picture(const RtfPicture& picture, const RtfCharFormat& chr, const RtfParaFormat& para) override {
        if (InRow(para, [=, this] { Picture(picture, chr, para); })) return;
        Place(para);
        QImage image;
        int w = static_cast<int>(picture.widthTwips / kTwipsPerPixel);
        int h = static_cast<int>(picture.heightTwips / kTwipsPerPixel);
        if (picture.kind == RtfPicture::Wmf)
            image.loadFromData(WmfToPng(picture.data, w, h));
        else if (picture.kind != RtfPicture::Other)
            image.loadFromData(picture.data);
        QString name;
        if (image.isNull()) {
            w = std::max(w, 16);
            h = std::max(h, 16);
            // One small grey image, drawn at each placeholder's size: a
            // body of many large empty pictures costs no memory.
            if (placeholder_.isNull()) {
                placeholder_ = QImage(16, 16, QImage::Format_RGB32);
                placeholder_.fill(QColor(0xD0, 0xD0, 0xD0));
            }
            image = placeholder_;
            name = QString::fromLatin1(kPlaceholderPrefix) + QString::number(++pictures_);
        } else {
            name = QStringLiteral("qbx-picture:") + QString::number(++pictures_);
        }
        doc_.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat f;
        f.merge(CharFormat(chr));
        f.setName(name);
        f.setWidth(w > 0 ? w : image.width());
        f.setHeight(h > 0 ? h : image.height());
        cursor_.insertImage(f);
        produced_ = true;
    }
    void LinkStart(const QString& url) override {
        if (!row_.empty() && !replaying_) return row_.push_back([=, this] { LinkStart(url); });
        link_ = url;
    }
    void LinkEnd() override {
        if (!row_.empty() && !replaying_) return row_.push_back([this] { LinkEnd(); });
        link_.clear();
    }
    void Finish(const RtfParaFormat& lastPara) override {
        PutRow();
        if (table_)
            EndTable();  // the body ends in its table: no block after it to format
        else
            SetBlockFormat(lastPara);
    }

    bool produced() const { return produced_; }

private:
    // A table row waits until it ends: only then is its width known, and
    // with it whether it starts a table of its own. True when `event` waits.
    template <typename Event>
    bool InRow(const RtfParaFormat& para, Event event) {
        if (replaying_) return false;
        if (!para.inTable) {
            PutRow();  // a row left without \row
            return false;
        }
        row_.push_back(std::move(event));
        cellOpen_ = true;
        return true;
    }

    void PutRow() {
        if (row_.empty()) return;
        StartRow(std::max(1, rowCells_ + (cellOpen_ ? 1 : 0)));
        std::vector<std::function<void()>> row;
        row.swap(row_);
        rowCells_ = 0;
        cellOpen_ = false;
        replaying_ = true;
        for (const auto& event : row) event();
        replaying_ = false;
    }

    void StartRow(int width) {
        if (!split_.StartsTable(width)) {
            if (++tableRow_ >= table_->rows()) {
                // Rows are added in growing batches: each addition makes the
                // table work out its grid again, which takes as long as the
                // table is big.
                table_->appendRows(std::min(table_->rows(), 4096));
            }
        } else {
            if (table_) EndTable();
            QTextTableFormat f;
            f.setCellPadding(2);
            f.setBorder(1);
            f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            table_ = cursor_.insertTable(1, width, f);
            tableRow_ = 0;
        }
        col_ = 0;
        cellDone_ = false;
        cursor_ = table_->cellAt(tableRow_, 0).firstCursorPosition();
        blockChanged_ = true;
    }

    // Drops the rows added ahead and goes on after the table.
    void EndTable() {
        const int unused = table_->rows() - tableRow_ - 1;
        if (unused > 0) table_->removeRows(tableRow_ + 1, unused);
        cursor_.movePosition(QTextCursor::End);
        table_ = nullptr;
        blockChanged_ = true;
    }

    // Moves out of a table, or to the next cell of the row being put in.
    void Place(const RtfParaFormat& para) {
        if (!para.inTable) {
            if (table_) EndTable();
            split_.TableEnded();
            return;
        }
        if (cellDone_) {
            ++col_;
            cellDone_ = false;
            cursor_ = table_->cellAt(tableRow_, col_).firstCursorPosition();
            blockChanged_ = true;
        }
    }

    // Most runs repeat the format of the run before: convert once.
    const QTextCharFormat& CharFormat(const RtfCharFormat& chr) {
        if (!(chr == lastChr_) || link_ != lastLink_ || !haveLastChr_) {
            lastFormat_ = MakeCharFormat(chr);
            lastChr_ = chr;
            lastLink_ = link_;
            haveLastChr_ = true;
        }
        return lastFormat_;
    }

    // Sets the current block's format unless it has it already; blocks made
    // by insertBlock() take over the format of the block before.
    void SetBlockFormat(const RtfParaFormat& para) {
        if (haveBlockPara_ && para == blockPara_ && !blockChanged_) return;
        cursor_.setBlockFormat(BlockFormat(para));
        blockPara_ = para;
        haveBlockPara_ = true;
        blockChanged_ = false;
    }

    QTextCharFormat MakeCharFormat(const RtfCharFormat& chr) const {
        QTextCharFormat f;
        if (chr.bold) f.setFontWeight(QFont::Bold);
        if (chr.italic) f.setFontItalic(true);
        if (chr.underline) f.setFontUnderline(true);
        if (chr.strike) f.setFontStrikeOut(true);
        if (chr.vertical == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        if (chr.vertical == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (chr.fontSize > 0) f.setFontPointSize(chr.fontSize / 2.0);
        if (chr.font >= 0) {
            const QString family = tables_->ShownFamily(chr.font);
            if (!family.isEmpty()) f.setFontFamilies({family});
        }
        // A run on a background of its own reads as its author chose; on the
        // page, a colour too close to the page's is made readable.
        const auto back = tables_->Color(chr.background);
        if (back) f.setBackground(QColor::fromRgb(*back));
        const QColor page = back ? QColor() : page_.background;
        if (const auto c = tables_->Color(chr.foreground)) f.setForeground(ReadableOn(QColor::fromRgb(*c), page));
        if (!link_.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(link_);
            f.setForeground(ReadableOn(QColor(Qt::blue), page));
            f.setFontUnderline(true);
        }
        return f;
    }

    QTextBlockFormat BlockFormat(const RtfParaFormat& para) const {
        QTextBlockFormat f;
        if (page_.lineHeight != 100) f.setLineHeight(page_.lineHeight, QTextBlockFormat::ProportionalHeight);
        static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        f.setAlignment(aligns[para.align]);
        if (para.leftIndent) f.setLeftMargin(para.leftIndent / kTwipsPerPixel);
        if (para.rightIndent) f.setRightMargin(para.rightIndent / kTwipsPerPixel);
        if (para.firstIndent) f.setTextIndent(para.firstIndent / kTwipsPerPixel);
        if (para.spaceBefore) f.setTopMargin(para.spaceBefore / kTwipsPerPixel);
        if (para.spaceAfter) f.setBottomMargin(para.spaceAfter / kTwipsPerPixel);
        return f;
    }

    QTextDocument& doc_;
    QTextCursor cursor_;
    PageStyle page_;
    LongWordBreaker longWords_;  // keeps a run of letters from growing past what layout can take
    RtfCharFormat lastChr_;
    QString lastLink_;
    QTextCharFormat lastFormat_;
    bool haveLastChr_ = false;
    RtfParaFormat blockPara_;
    bool haveBlockPara_ = false;
    bool blockChanged_ = false;  // the cursor moved to a block whose format is not known
    QTextTable* table_ = nullptr;
    RtfTableSplit split_;
    int tableRow_ = 0, col_ = 0;  // the row being put in, and its cell
    bool cellDone_ = false;
    std::vector<std::function<void()>> row_;  // the events of a row that has not ended
    int rowCells_ = 0;                        // ... the cells it ended
    bool cellOpen_ = false;                   // ... and whether anything followed the last
    bool replaying_ = false;
    QImage placeholder_;
    QString link_;
    int pictures_ = 0;
    bool produced_ = false;
};

}  // namespace qbx
