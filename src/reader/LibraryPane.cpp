/*
 * Builds the library page and shows what the window hands it: hits become list items that carry
 * their document, article and an HTML version of their text, and HitDelegate paints that HTML with
 * the match bold and underlined. Note lines carry none of these roles, so they paint as plain text
 * and cannot be chosen. The pane does no searching itself. It turns typing, clicks and its two
 * buttons into signals: a 250 ms single-shot timer holds QueryChanged back until the user pauses,
 * and Return sends it at once.
 */
#include "LibraryPane.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "library/LibraryIndex.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"

namespace qbx {

namespace {

// Item data roles. ShowHits sets all three; ShowNotes sets none, and that absence is how ChosenHit
// and the delegate tell a note from a hit.
constexpr int kDocumentRole = Qt::UserRole;
constexpr int kArticleRole = Qt::UserRole + 1;
constexpr int kMarkedRole = Qt::UserRole + 2;  // the item as rich text, the match in bold

// Draws a result with its match marked; other items as usual.
class HitDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString marked = index.data(kMarkedRole).toString();
        // Items without marked text, the notes, are painted and sized the default way.
        if (marked.isEmpty()) return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // The style draws the background, the selection and the focus with the text blanked; the
        // HTML is then drawn over that area.
        o.text.clear();  // the background and the selection, without the text
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        QTextDocument doc;
        Layout(doc, marked, o);
        painter->save();
        painter->translate(o.rect.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        // Selected rows take the palette's highlighted-text colour so the marked text stays
        // readable on the selection.
        context.palette.setColor(
            QPalette::Text,
            o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        doc.documentLayout()->draw(painter, context);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString marked = index.data(kMarkedRole).toString();
        // The height comes from the same layout that paint uses, so a wrapped hit gets as many
        // lines as it draws.
        if (marked.isEmpty()) return QStyledItemDelegate::sizeHint(option, index);
        QTextDocument doc;
        Layout(doc, marked, option);
        return doc.size().toSize();
    }

private:
    static void Layout(QTextDocument& doc, const QString& html, const QStyleOptionViewItem& option) {
        doc.setDefaultFont(option.font);
        doc.setDocumentMargin(2);
        doc.setHtml(html);
        // The wrap width follows the view's own width when there is a widget, so the wrapping in
        // paint matches the wrapping in sizeHint.
        doc.setTextWidth(option.widget ? option.widget->width() - 24 : option.rect.width());
    }
};

// The hit as rich text: the title and document, then the snippet with its match in bold.
QString MarkedHit(const LibraryHit& h, const QString& note) {
    // Works in UCS-4 so matchStart and matchLength count code points, and a character outside the
    // BMP counts as one.
    const QList<uint> snippet = h.snippet.toUcs4();
    auto part = [&](qsizetype from, qsizetype length) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(snippet.constData()) + from, length).toHtmlEscaped();
    };
    // Out-of-range offsets are clamped, never trusted. With a 10-code-point snippet, matchStart 12
    // and matchLength 5, start becomes 10 and length 0: the whole snippet comes before an empty
    // bold part.
    const qsizetype start = std::clamp<qsizetype>(h.matchStart, 0, snippet.size());
    const qsizetype length = std::clamp<qsizetype>(h.matchLength, 0, snippet.size() - start);
    const QString title = h.otherScript ? Message(Msg::OtherScriptHit).arg(h.title) : h.title;
    // Each piece is HTML-escaped on its own, so markup inside a title, file name or snippet shows
    // as text.
    return QStringLiteral("<b>%1</b> &middot; %2<br/>%3<b><u>%4</u></b>%5")
        .arg(title.toHtmlEscaped(), (QFileInfo(h.document).fileName() + note).toHtmlEscaped(), part(0, start),
             part(start, length), part(start + length, snippet.size() - start - length));
}

}  // namespace

LibraryPane::LibraryPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LibraryTabSheet"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("LibraryEdit"));
    edit_->setClearButtonEnabled(true);
    v->addWidget(edit_);
    results_ = new QListWidget(this);
    results_->setObjectName(QStringLiteral("LibraryResults"));
    results_->setWordWrap(true);
    results_->setAlternatingRowColors(true);
    results_->setItemDelegate(new HitDelegate(results_));
    v->addWidget(results_, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LibraryStatusLabel"));
    status_->setWordWrap(true);
    v->addWidget(status_);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("LibrarySummaryLabel"));
    summary_->setWordWrap(true);
    v->addWidget(summary_);
    folders_ = new QListWidget(this);
    folders_->setObjectName(QStringLiteral("LibraryFolderList"));
    folders_->setMaximumHeight(48);
    folders_->setSelectionMode(QAbstractItemView::NoSelection);
    folders_->setFocusPolicy(Qt::NoFocus);
    v->addWidget(folders_);
    auto* buttons = new QHBoxLayout;
    index_ = new QPushButton(ThemeIcon("view-refresh"), QStringLiteral("立即索引(&I)"), this);
    index_->setObjectName(QStringLiteral("LibraryIndexButton"));
    choose_ = new QPushButton(ThemeIcon("folder"), QStringLiteral("文件夹(&O)..."), this);
    choose_->setObjectName(QStringLiteral("LibraryFoldersButton"));
    buttons->addWidget(index_);
    buttons->addWidget(choose_);
    v->addLayout(buttons);

    // Results come as the user types, once a pause shows the word is there.
    typing_ = new QTimer(this);
    typing_->setSingleShot(true);
    typing_->setInterval(250);
    // Each keystroke restarts the timer, so QueryChanged fires once, 250 ms after the last change.
    connect(edit_, &QLineEdit::textChanged, typing_, qOverload<>(&QTimer::start));
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        // Stopping the timer keeps a pending timeout from emitting QueryChanged a second time
        // after Return.
        typing_->stop();
        emit QueryChanged();
    });
    connect(typing_, &QTimer::timeout, this, &LibraryPane::QueryChanged);
    // HitChosen is raised both when an item is activated and when it is clicked.
    connect(results_, &QListWidget::itemActivated, this, &LibraryPane::HitChosen);
    connect(results_, &QListWidget::itemClicked, this, &LibraryPane::HitChosen);
    connect(index_, &QPushButton::clicked, this, &LibraryPane::IndexRequested);
    connect(choose_, &QPushButton::clicked, this, &LibraryPane::FoldersRequested);
}

void LibraryPane::SetFolders(const QStringList& folders) {
    folders_->clear();
    folders_->addItems(folders);
}

void LibraryPane::ShowHits(const std::vector<LibraryHit>& hits, const QSet<QString>& unreachable, const QString& mark) {
    // Earlier hits or notes are dropped first; each call replaces the whole list.
    results_->clear();
    for (const LibraryHit& h : hits) {
        // The title and its document, then the text around the match.
        const QString note = unreachable.contains(h.document) ? mark : QString();
        const QString title = h.otherScript ? Message(Msg::OtherScriptHit).arg(h.title) : h.title;
        // The plain text stays as the item's own text, while HitDelegate paints kMarkedRole in its
        // place.
        auto* item = new QListWidgetItem(title + QStringLiteral("  ·  ") + QFileInfo(h.document).fileName() + note +
                                         u'\n' + h.snippet.trimmed());
        // The tooltip gives the full path where the row shows only the file name. Other-script
        // hits add a hint line.
        item->setToolTip(h.otherScript ? h.document + note + u'\n' + Message(Msg::OtherScriptHitHint)
                                       : h.document + note);
        item->setData(kDocumentRole, h.document);
        item->setData(kArticleRole, h.index);
        item->setData(kMarkedRole, MarkedHit(h, note));
        results_->addItem(item);
    }
}

void LibraryPane::ShowNotes(const QStringList& lines) {
    results_->clear();
    for (const QString& line : lines) {
        auto* item = new QListWidgetItem(line);
        // Enabled but not selectable. With no document role, ChosenHit reports false for these
        // rows.
        item->setFlags(Qt::ItemIsEnabled);
        results_->addItem(item);
    }
}

void LibraryPane::SetStatus(const QString& text) { status_->setText(text); }

void LibraryPane::SetSummary(const QString& text) { summary_->setText(text); }

bool LibraryPane::ChosenHit(QString& document, int& article) const {
    const QListWidgetItem* item = results_->currentItem();
    // When false is returned, document and article are left as the caller passed them.
    if (!item || !item->data(kDocumentRole).isValid()) return false;
    document = item->data(kDocumentRole).toString();
    article = item->data(kArticleRole).toInt();
    return true;
}

}  // namespace qbx
