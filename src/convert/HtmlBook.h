// A book as a folder of XHTML pages that open from disk in any browser:
// index.html with the tree (folded with <details>, no script), one page per
// article with previous and next links, its pictures and attachments in a
// folder beside it.
#pragma once

#include <QString>
#include <map>
#include <vector>

#include "BookWriter.h"

namespace qbx {

class HtmlBook : public BookWriter {
public:
    explicit HtmlBook(const QString& folder) : folder_(folder) {}
    void Begin(const BookInfo& info, const std::vector<PlannedNode>& plan, const BookContext& context) override;
    void Article(const PlannedNode& node, const ArticleContent* content, const QString& damage) override;
    void Finish() override;

    // The page of a node, relative to the book's folder.
    static QString PageOf(int node) { return QStringLiteral("articles/%1.html").arg(node); }

private:
    void WriteFile(const QString& relative, const QByteArray& bytes) const;
    QString Page(const QString& title, const QString& body, const QString& up) const;
    QString folder_;
    BookInfo info_;
    BookContext context_;
    std::vector<PlannedNode> plan_;
    size_t at_ = 0;                       // the plan entry written next
    std::map<uint64_t, QString> placed_;  // by AttachmentData: where it went, relative to articles/
    std::map<QString, QString> pages_;    // by where a web page went: the link to the page made of it
};

}  // namespace qbx
