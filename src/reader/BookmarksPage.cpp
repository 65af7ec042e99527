/*
 * Builds the bookmarks page: a row of add, edit and delete buttons above a list whose rows are
 * drawn by a delegate that gives each line its own height. The page only turns clicks and keys
 * into signals that carry the current row. The controller answers with SetRows, which rebuilds
 * every item from the name, note line and note tip, and with SetDocumentOpen, which enables or
 * disables the list and the buttons together. Edit and delete, from a button or a key, are emitted
 * only while a row is current; a click or an activation emits Chosen for the row hit.
 */
#include "BookmarksPage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

#include "PaneParts.h"
#include "shell/Desktop.h"

namespace qbx {
namespace {

// Draws each line of a row (the name, the note's first line) on a line of
// its own, each cut with "…" at the list's width. The style draws a text of
// several lines as if each were as tall as the one above: under a name with
// hanzi (taller, from the fallback face) a note line in Latin letters was
// dropped, and the row showed the name with "…" alone.
class RowLinesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        int width = 0, height = 0;
        for (const QString& line : Lines(opt.text)) {
            const QSizeF size = LineSize(line, opt.font);
            width = std::max(width, qCeil(size.width()));
            height += qCeil(size.height());
        }
        return {width + 2 * Margin(opt), height + 2};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QStringList lines = Lines(opt.text);
        // The text is cleared so the style paints only the background, the selection and the focus
        // frame; the lines are drawn one by one below.
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);  // background, selection, focus
        // Disabled when the item is disabled, otherwise Normal in the active window and Inactive
        // elsewhere, so the pen matches the selection colours the style just drew.
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                                : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(
            opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // Insets of Margin on each side and 1 pixel at top and bottom, the same space sizeHint
        // reserved.
        const QRect area = opt.rect.adjusted(Margin(opt), 1, -Margin(opt), -1);
        int top = area.top();
        for (const QString& line : lines) {
            const int height = qCeil(LineSize(line, opt.font).height());
            // Each line is vertically centred in a band of its own measured height, and elided to
            // the row width with the view's elide mode (ElideRight, set in the constructor).
            painter->drawText(QRect(area.left(), top, area.width(), height), Qt::AlignLeft | Qt::AlignVCenter,
                              opt.fontMetrics.elidedText(line, opt.textElideMode, area.width()));
            top += height;
        }
        painter->restore();
    }

private:
    // Takes the text by value, so the replace works on a copy; a Unicode line separator counts as
    // a line break. An empty text gives one empty line.
    static QStringList Lines(QString text) { return text.replace(QChar::LineSeparator, u'\n').split(u'\n'); }
    // The line's size with the faces that draw it (hanzi may come from a taller one).
    static QSizeF LineSize(const QString& line, const QFont& font) {
        // An empty line is laid out as a space so it still gets a height. The height is never
        // below the font's own line height, even when the layout's line comes out shorter.
        QTextLayout layout(line.isEmpty() ? QStringLiteral(" ") : line, font);
        layout.beginLayout();
        QTextLine text = layout.createLine();
        layout.endLayout();
        return {text.naturalTextWidth(), std::max<qreal>(text.height(), QFontMetricsF(font).height())};
    }
    static int Margin(const QStyleOptionViewItem& opt) {
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        // The focus frame's horizontal margin plus 1 pixel, used both for the size hint and for
        // the painted inset.
        return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    }
};

}  // namespace

BookmarksPage::BookmarksPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BookmarkTabSheet"));
    list_ = Named(new QListWidget(this), "BookmarkList");
    // With no wrapping, a row's lines are only those its line breaks make; the delegate elides
    // each one.
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setItemDelegate(new RowLinesDelegate(list_));
    // The filter takes Delete and F2 on the list (see eventFilter).
    list_->installEventFilter(this);
    const auto button = [this](const char* name, const char* icon, const char* hint) {
        auto* b = Named(new QToolButton(this), name);
        b->setIcon(ThemeIcon(icon));
        b->setAutoRaise(true);
        b->setToolTip(QString::fromUtf8(hint));
        return b;
    };
    add_ = button("BookmarkAddButton", "bookmark-new", "添加书签 (Ctrl+D)");
    edit_ = button("BookmarkEditButton", "document-edit", "重命名书签或编辑备注 (F2)");
    delete_ = button("BookmarkDeleteButton", "edit-delete", "删除书签 (Delete)");
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(2, 2, 2, 2);
    for (QToolButton* b : {add_, edit_, delete_}) buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(buttons);
    layout->addWidget(list_, 1);
    connect(add_, &QToolButton::clicked, this, &BookmarksPage::AddRequested);
    // Edit and delete need a current row; with none, the click does nothing.
    connect(edit_, &QToolButton::clicked, this, [this] {
        if (CurrentRow() >= 0) emit EditRequested(CurrentRow());
    });
    connect(delete_, &QToolButton::clicked, this, [this] {
        if (CurrentRow() >= 0) emit DeleteRequested(CurrentRow());
    });
    // Both a click and an activation report the row; which clicks or keys activate an item follows
    // the platform's style.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { emit Chosen(list_->row(item)); });
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { emit Chosen(list_->row(item)); });
    // The page starts disabled until the controller reports an open document.
    SetDocumentOpen(false);
}

// Returns -1 when the list has no current item, for instance right after SetRows cleared it
// without choosing a row.
int BookmarksPage::CurrentRow() const { return list_->currentItem() ? list_->currentRow() : -1; }

void BookmarksPage::SetRows(const QList<Row>& rows, int current) {
    // The list is rebuilt from scratch, which also drops the current item; it is set again only
    // below.
    list_->clear();
    for (const Row& row : rows) {
        // The note line goes on a second line of the same item text, which the delegate draws as a
        // line of its own; the tool tip puts a blank line between the name and the full note tip.
        auto* item = new QListWidgetItem(row.noteLine.isEmpty() ? row.name : row.name + u'\n' + row.noteLine, list_);
        item->setToolTip(row.noteTip.isEmpty() ? row.name : row.name + QStringLiteral("\n\n") + row.noteTip);
    }
    // A current index that is negative or past the last row leaves no row chosen.
    if (current >= 0 && current < list_->count()) list_->setCurrentRow(current);
}

void BookmarksPage::SetDocumentOpen(bool open) {
    // The casts make one list of QWidget pointers, so the list and the three buttons are switched
    // together.
    for (QWidget* w : {static_cast<QWidget*>(list_), static_cast<QWidget*>(add_), static_cast<QWidget*>(edit_),
                       static_cast<QWidget*>(delete_)})
        w->setEnabled(open);
}

bool BookmarksPage::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the list while a row is current are looked at; everything else goes to
    // the base filter.
    if (watched == list_ && event->type() == QEvent::KeyPress && CurrentRow() >= 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            emit DeleteRequested(CurrentRow());
            // Returning true consumes the key, so the list does not handle it as well.
            return true;
        }
        if (key == Qt::Key_F2) {
            emit EditRequested(CurrentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qbx
