/*
 * Writes the book as one UTF-8 text file. Begin truncates and opens the file, Article appends each
 * node's heading and text, and Finish flushes and closes it. Begin must run first, since Write
 * uses the file it opens. Every write charges its byte count to the context's budget when there is
 * one, and a short write or a failed flush throws.
 */
#include "TextBook.h"

#include "BookText.h"
#include "ConversionError.h"
#include "OutputBudget.h"
#include "text/BodyText.h"
#include "text/CodePageText.h"

namespace qbx {

void TextBook::Begin(const BookInfo& info, const std::vector<PlannedNode>&, const BookContext& context) {
    info_ = info;
    budget_ = context.budget;
    file_ = std::make_unique<QFile>(path_);
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) throw ConversionError::CannotWrite(path_, *file_);
}

void TextBook::Write(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (file_->write(utf8) != utf8.size()) throw ConversionError::CannotWrite(path_, *file_);
    if (budget_) budget_->Charge(utf8.size());
}

void TextBook::Article(const PlannedNode& node, const ArticleContent* content, const QString& damage) {
    Write(node.number + u' ' + node.title + QStringLiteral("\n\n"));
    // A damaged node gets only its heading and the notice, with no body or attachments.
    if (!damage.isEmpty()) {
        Write(DamageNotice(damage) + QStringLiteral("\n\n"));
        return;
    }
    if (!content) return;  // protected: its title alone
    QString text = ShownBodyText(*content, info_);
    // The body ends with a newline so that the attachment names start on lines of their own.
    if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
    for (const AttachmentEntry& a : content->attachments)
        text += ConvertScript(info_.script, DecodeDocumentText(info_.encoding, a.Name)) + u'\n';
    if (!text.isEmpty()) Write(text + u'\n');
}

void TextBook::Finish() {
    if (!file_->flush()) throw ConversionError::CannotWrite(path_, *file_);
    file_->close();
}

}  // namespace qbx
