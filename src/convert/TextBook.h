// A book as one UTF-8 text file: each node a line "1.2 Title", a blank line,
// its displayed text, the names of its attachments and a blank line.
#pragma once

#include <QFile>
#include <memory>

#include "BookWriter.h"

namespace qbx {

class TextBook : public BookWriter {
public:
    explicit TextBook(const QString& path) : path_(path) {}
    void Begin(const BookInfo& info, const std::vector<PlannedNode>& plan, const BookContext& context) override;
    void Article(const PlannedNode& node, const ArticleContent* content, const QString& damage) override;
    void Finish() override;

private:
    void Write(const QString& text);
    QString path_;
    std::unique_ptr<QFile> file_;
    BookInfo info_;
    OutputBudget* budget_ = nullptr;
};

}  // namespace qbx
