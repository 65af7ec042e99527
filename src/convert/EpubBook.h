// A book as EPUB 3 (with an EPUB 2 toc.ncx for older readers): one XHTML
// page per node, the tree as the table of contents at every depth, pictures
// and attachments inside. Every part is written to a folder beside the book
// first and zipped from there, so memory stays bounded whatever the size;
// pictures are stored; pages, and attachments that compress, are deflated
// as they are made.
#pragma once

#include <QByteArray>
#include <QString>
#include <list>
#include <map>
#include <optional>
#include <vector>

#include "BookWriter.h"
#include "DeflatedPart.h"

namespace qbx {

class EpubBook : public BookWriter {
public:
    explicit EpubBook(const QString& path);
    ~EpubBook() override;
    void Begin(const BookInfo& info, const std::vector<PlannedNode>& plan, const BookContext& context) override;
    void Article(const PlannedNode& node, const ArticleContent* content, const QString& damage) override;
    void Finish() override;

private:
    struct Part {
        QString name;  // inside the zip
        QString file;  // on disk; empty when `bytes` holds it
        QByteArray bytes;
        QString mediaType;  // empty: not in the manifest (mimetype, container, the package itself)
        QString id;
        bool compress = true;
        std::optional<DeflatedPart> deflated;  // compressed as it was made
    };
    void AddBytes(const QString& name, const QByteArray& bytes, const QString& mediaType, const QString& id);
    QString WritePart(const QString& name, const QByteArray& bytes);
    QString PartFile(const QString& name) const;
    QString WebPage(const PlannedNode& node, const std::vector<QString>& names, const std::vector<Part*>& parts);
    QString PackageDocument() const;
    QString NavDocument() const;
    QString NcxDocument() const;

    QString path_, parts_;
    BookInfo info_;
    BookContext context_;
    std::vector<PlannedNode> plan_;
    std::list<Part> items_;
    std::vector<QString> spine_;         // page ids in reading order
    std::vector<QString> pendingSpine_;  // the article's web page, after it
    QString identifier_;
    std::map<uint64_t, Part*> attachmentParts_;  // by AttachmentData: each put in once
    std::map<const Part*, QString> webPages_;    // the link to the page made of a web page part
};

}  // namespace qbx
