/*
 * Builds the article pane and drives what it shows. The constructor lays out a title bar over
 * three tabs (content, properties, attachments). On the content tab a stack holds the text view,
 * the web view and a notice label, and ShowText, ShowPage and ShowNotice pick one of them. Bodies
 * go in through the ProgressiveLoader, so Find and the scrolling code call Finish first when they
 * need text that may not be loaded yet. `pendingTop_` is shared by ScrollToPosition,
 * ApplyTopPosition, TopPosition, ClearBody and eventFilter: it holds a place that each resize
 * applies again, until the reader presses a key, turns the wheel or clicks.
 */
#include "ArticleView.h"

#include "ViewLooks.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DateTexts.h"
#include "HotTrackDelegate.h"
#include "PaneParts.h"
#include "WebView.h"
#include "settings/Messages.h"
#include "settings/ViewLook.h"
#include "shell/Desktop.h"
#include "text/CodePageText.h"
#include "text/FindText.h"
#include "text/ProgressiveLoader.h"
#include "text/ScriptFold.h"
#include "widgets/EngravedLabel.h"

namespace qbx {

// The title bar goes in first and the tabs below it. The content page is added first, so it is tab
// 0 and is the tab shown at the start.
ArticleView::ArticleView(QAction* webViewAction, const std::function<std::unique_ptr<PageView>(QWidget*)>& makeWebView,
                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("RightPanel"));
    setMinimumWidth(100);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(CreateTitleBar(webViewAction));
    pages_ = Named(new QTabWidget(this), "RightPageControl");
    // Tabs sit along the bottom edge.
    pages_->setTabPosition(QTabWidget::South);
    pages_->addTab(CreateContentPage(makeWebView), QStringLiteral("内容"));
    pages_->addTab(CreatePropertiesPage(), QStringLiteral("属性"));
    pages_->addTab(CreateAttachmentsPage(), Message(Msg::Attachments));
    v->addWidget(pages_);
}

ArticleView::~ArticleView() = default;

QWidget* ArticleView::CreateTitleBar(QAction* webViewAction) {
    auto* bar = Named(new QWidget(this), "RightTopPanel");
    // The bar keeps a fixed 28-pixel height. The title gets stretch factor 1 below, so it takes
    // all the width the buttons leave.
    bar->setFixedHeight(28);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(2, 2, 2, 2);
    webButton_ = Named(new QToolButton(bar), "HtmSpeedBtn");
    // The button carries the action, so its icon, checked state and enabling follow the web-view
    // command.
    webButton_->setDefaultAction(webViewAction);
    webButton_->setAutoRaise(true);
    webButton_->setFixedSize(23, 22);
    title_ = Named(new EngravedLabel(bar), "TitleLabel");
    title_->setAlignment(Qt::AlignHCenter);
    title_->SetVCenter(true);
    // The engraving colour is taken from the palette's Button role when the bar is built.
    title_->SetColor(palette().color(QPalette::Button));
    previous_ = Named(new QToolButton(bar), "PrevSpeedButton");
    previous_->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    next_ = Named(new QToolButton(bar), "NextSpeedButton");
    next_->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    // Both navigation buttons get the same setup. SetDocumentOpen turns them on and off later.
    for (auto [button, hint] : {std::pair{previous_, "浏览上一标题内容"}, std::pair{next_, "浏览下一标题内容"}}) {
        button->setAutoRaise(true);
        button->setEnabled(false);  // node navigation comes with documents
        button->setToolTip(QString::fromUtf8(hint));
        button->setStatusTip(QString::fromUtf8(hint));
    }
    connect(previous_, &QToolButton::clicked, this, &ArticleView::PreviousRequested);
    connect(next_, &QToolButton::clicked, this, &ArticleView::NextRequested);
    h->addWidget(webButton_);
    h->addWidget(title_, 1);
    h->addWidget(previous_);
    h->addWidget(next_);
    return bar;
}

QWidget* ArticleView::CreateContentPage(const std::function<std::unique_ptr<PageView>(QWidget*)>& makeWebView) {
    // The page is kept in `contentPage_` so FocusContentIfShown can tell whether it is the current
    // tab.
    auto* page = contentPage_ = Named(new QWidget, "DrawTabSheet");
    auto* dv = new QVBoxLayout(page);
    dv->setContentsMargins(0, 0, 0, 0);
    // Stack order is text 0, web view 1, notice 2. The text view is added first, so it is the one
    // shown to begin with.
    stack_ = Named(new QStackedWidget(page), "ContentStack");
    content_ = Named(new QTextEdit(stack_), "RichEdit");
    content_->setReadOnly(true);
    content_->setUndoRedoEnabled(false);
    content_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                      Qt::LinksAccessibleByMouse);
    // Filters go on both the edit and its viewport because keys reach the edit and mouse events
    // reach the viewport. The filter is installed before the attachment views exist, so
    // eventFilter checks them for null.
    content_->installEventFilter(this);
    content_->viewport()->installEventFilter(this);
    content_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(content_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { emit ContentMenuRequested(content_->viewport()->mapToGlobal(p)); });
    // Caret moves and selection changes both emit CaretMoved, so a listener can rebuild the
    // line-and-column text from CaretPositionText.
    connect(content_, &QTextEdit::cursorPositionChanged, this, &ArticleView::CaretMoved);
    connect(content_, &QTextEdit::selectionChanged, this, &ArticleView::CaretMoved);
    // The loader is a child of this widget, so Qt deletes it with the view.
    loader_ = new ProgressiveLoader(this);
    // With an empty factory, a text browser stands in as the web view.
    web_ = makeWebView ? makeWebView(stack_) : MakeTextBrowserView(stack_);
    stack_->addWidget(content_);
    stack_->addWidget(web_->Widget());
    // What the web view cannot show gets a note with a link to the user's program.
    notice_ = Named(new QLabel(stack_), "AttachmentNotice");
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setWordWrap(true);
    notice_->setTextFormat(Qt::RichText);
    notice_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(notice_, &QLabel::linkActivated, this, &ArticleView::NoticeLinkActivated);
    stack_->addWidget(notice_);
    dv->addWidget(stack_);
    return page;
}

QWidget* ArticleView::CreatePropertiesPage() {
    auto* page = Named(new QWidget, "ProTabSheet");
    auto* pv = new QVBoxLayout(page);
    // Three caption-and-field pairs follow, one each for author, date and keyword.
    pv->addWidget(PropertyCaption("ContextAuthorLabel", "作者：", page));
    pv->addWidget(author_ = PropertyField("ContextAuthorEdit", page));
    pv->addWidget(PropertyCaption("ContextPubDateLabel", "收录日期：", page));
    pv->addWidget(date_ = PropertyField("ContextPubDateEdit", page));
    pv->addWidget(PropertyCaption("ZqLabel1ContextIndexLabel", "索引关键字：", page));
    pv->addWidget(keyword_ = PropertyField("ContextIndexEdit", page));
    iconKinds_ = Named(new QGroupBox(QStringLiteral("图标类型"), page), "ContextTypeRadioGroup");
    // The icon-kind group is disabled, so it only shows the kind and cannot be changed here.
    iconKinds_->setEnabled(false);
    auto* rg = new QHBoxLayout(iconKinds_);
    // The buttons become children of the group box. ShowProperties finds them in this order, so
    // index 0, 1 and 2 match iconKind.
    for (const char* kind : {"DIR", "TXT", "HTML"}) rg->addWidget(new QRadioButton(QString::fromLatin1(kind)));
    pv->addWidget(iconKinds_);
    pv->addStretch();
    return page;
}

QWidget* ArticleView::CreateAttachmentsPage() {
    attachmentsPage_ = Named(new QWidget, "AttachFileTabSheet");
    auto* av = new QVBoxLayout(attachmentsPage_);
    av->setContentsMargins(0, 0, 0, 0);
    styles_ = Named(new QStackedWidget(attachmentsPage_), "AttachmentViews");
    // The tree is the details style. It also owns the model and the selection model that the icon
    // view shares.
    attachments_ = Named(new QTreeWidget(styles_), "ListView");
    attachments_->setHeaderLabels(
        {QStringLiteral("文件名"), QStringLiteral("大小"), QStringLiteral("类型"), QStringLiteral("保存时间")});
    attachments_->setRootIsDecorated(false);
    attachments_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    attachments_->header()->setSectionResizeMode(QHeaderView::Stretch);  // the columns share the width
    // The icon and list styles show the same items with the same selection.
    icons_ = Named(new QListView(styles_), "AttachmentIconView");
    icons_->setModel(attachments_->model());
    icons_->setSelectionModel(attachments_->selectionModel());
    icons_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    icons_->setResizeMode(QListView::Adjust);
    // The icon view is added first, so it is what shows until SetAttachmentStyle is called.
    styles_->addWidget(icons_);
    styles_->addWidget(attachments_);
    av->addWidget(styles_);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(attachments_), static_cast<QAbstractItemView*>(icons_)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        EnableHotTracking(view, true);  // highlighted under the pointer, selected where it rests
        // Over an item the cursor becomes a pointing hand. Over empty viewport space it returns to
        // the default.
        connect(view, &QAbstractItemView::entered, this,
                [view] { view->viewport()->setCursor(Qt::PointingHandCursor); });
        connect(view, &QAbstractItemView::viewportEntered, this, [view] { view->viewport()->unsetCursor(); });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& p) { emit AttachmentMenuRequested(view->viewport()->mapToGlobal(p)); });
        // As with the text view, the view gets key events and its viewport gets mouse events, and
        // both go to AttachmentViewEvent.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    // A double click in either style emits the same AttachmentActivated.
    connect(icons_, &QListView::doubleClicked, this, &ArticleView::AttachmentActivated);
    connect(attachments_, &QTreeWidget::itemDoubleClicked, this, &ArticleView::AttachmentActivated);
    return attachmentsPage_;
}

void ArticleView::ShowBody(ProgressiveLoader::BodyPieces pieces, TextEncoding encoding, ChineseScript script) {
    // It stops any earlier loading and clears the view.
    loader_->Start(content_->document(), std::move(pieces), encoding, script);
    // The margin kept by SetPageMargin is put on the newly filled document. The caret goes to the
    // start, so the first Find searches from position 0.
    content_->document()->setDocumentMargin(pageMargin_);
    content_->moveCursor(QTextCursor::Start);
}

void ArticleView::ClearBody() {
    // The kept place is dropped and loading cancelled first, so no later resize scrolls, and no
    // late piece lands, in the cleared view.
    pendingTop_ = -1;
    loader_->Cancel();
    content_->clear();
}

void ArticleView::ShowAttachments(const std::vector<AttachmentEntry>& attachments, TextEncoding encoding) {
    // The list is rebuilt from scratch each time. Names and type names are decoded with the
    // document's encoding, while the icon is looked up from the raw extension.
    attachments_->clear();
    for (const AttachmentEntry& a : attachments) {
        auto* item = new QTreeWidgetItem(attachments_);
        item->setText(0, DecodeDocumentText(encoding, a.Name));
        item->setIcon(0, FileIcon(QString::fromStdString(a.Extension)));
        item->setText(1, QString::fromStdString(a.SizeText));
        item->setText(2, FileTypeName(DecodeDocumentText(encoding, a.Extension)));
        item->setText(3, DateTimeText(a.SaveTime));
        // The entry's data position, key and size stay on the item, on columns 0, 1 and 2 under
        // UserRole. The key is stored as qulonglong so QVariant can hold it.
        item->setData(0, Qt::UserRole, a.DataPos);
        item->setData(1, Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(a.Key)));
        item->setData(2, Qt::UserRole, a.Size);
    }
    // For example, three attachments make the caption the attachments message followed by "(3)".
    // None leaves the bare message.
    const int count = static_cast<int>(attachments.size());
    pages_->setTabText(
        pages_->indexOf(attachmentsPage_),
        count > 0 ? Message(Msg::Attachments) + QStringLiteral("(%1)").arg(count) : Message(Msg::Attachments));
}

void ArticleView::SetAttachmentStyle(int style) {
    // Style 3 shows the tree. Every other value configures the shared icon view, so an unknown
    // value such as 5 lays out like style 1: small icons in left-to-right rows.
    if (style == 3) {
        styles_->setCurrentWidget(attachments_);
        return;
    }
    styles_->setCurrentWidget(icons_);
    // Large icons stand above their names in a grid; small icons sit left of
    // their names in rows; the list runs down in columns.
    const bool large = style == 0;
    icons_->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    // Only style 2 flows top to bottom. With wrapping on, that makes the list run in columns.
    icons_->setFlow(style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    icons_->setWrapping(true);
    icons_->setMovement(QListView::Static);
    icons_->setWordWrap(large);
    icons_->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    // Only large icons use a fixed grid cell. An empty QSize removes the grid for the other
    // styles.
    icons_->setGridSize(large ? QSize(96, 64) : QSize());
    icons_->setSpacing(large ? 0 : 2);
}

void ArticleView::SetDocumentOpen(bool open) {
    // Only these four widgets are switched. The tabs and the title bar stay usable without a
    // document.
    for (QWidget* w : std::initializer_list<QWidget*>{content_, attachments_, previous_, next_}) w->setEnabled(open);
}

void ArticleView::Clear() {
    // iconKind 1 ticks the second radio button here, whereas ClearProperties passes -1 and leaves
    // every button unticked.
    ShowProperties(QString(), QString(), QString(), 1);
    ClearBody();
    ClearAttachments();
}

void ArticleView::ShowText() {
    stack_->setCurrentWidget(content_);
    // The web view is sent to a blank page whenever the text is shown, so it no longer keeps the
    // last page loaded.
    web_->Navigate(QUrl(QStringLiteral("about:blank")));
}

bool ArticleView::ShowingText() const { return stack_->currentWidget() == content_; }

void ArticleView::ShowPage(const QUrl& url) {
    stack_->setCurrentWidget(web_->Widget());
    web_->Navigate(url);
}

void ArticleView::ShowNotice(const QString& file, const QString& name) {
    // The web view is blanked as in ShowText. The two message texts are HTML-escaped, so their
    // characters cannot turn into markup in the rich-text label.
    web_->Navigate(QUrl(QStringLiteral("about:blank")));
    notice_->setText(QStringLiteral("<p>%1</p><p><a href=\"%2\">%3</a></p>")
                         .arg(Message(Msg::CannotShowAttachment).toHtmlEscaped(), QUrl::fromLocalFile(file).toString(),
                              Message(Msg::OpenWithProgram).arg(SafeFileNameOfAttachment(name)).toHtmlEscaped()));
    stack_->setCurrentWidget(notice_);
}

void ArticleView::ShowProperties(const QString& author, const QString& date, const QString& keyword, int iconKind) {
    author_->setText(author);
    date_->setText(date);
    keyword_->setText(keyword);
    // Auto-exclusivity is turned off while the buttons are set, because an exclusive group refuses
    // to untick its checked button. With it off, an iconKind of -1 can leave all three unticked.
    const QList<QRadioButton*> kinds = iconKinds_->findChildren<QRadioButton*>();
    for (QRadioButton* r : kinds) r->setAutoExclusive(false);
    for (int i = 0; i < kinds.size(); ++i) kinds[i]->setChecked(i == iconKind);
    for (QRadioButton* r : kinds) r->setAutoExclusive(true);
}

void ArticleView::ClearProperties() { ShowProperties(QString(), QString(), QString(), -1); }

void ArticleView::SetLook(const ViewLook& look) {
    // The view's own font too: a font change of the window (a language
    // switch) resets a text view's document to the view's font.
    ApplyViewLook(content_, look);
    content_->document()->setDefaultFont(content_->font());
}

void ArticleView::SetPageMargin(int margin) {
    // The margin is stored so that ShowBody can put it on the next body as well as on the current
    // one.
    pageMargin_ = margin;
    content_->document()->setDocumentMargin(margin);
}

bool ArticleView::WordWrap() const { return content_->lineWrapMode() != QTextEdit::NoWrap; }

void ArticleView::SetWordWrap(bool wrap) {
    // Wrapping follows the widget's width, and the horizontal scroll bar only appears when lines
    // do not wrap.
    content_->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    content_->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

bool ArticleView::SelectMatch(const QString& needle) {
    // With the caret at the start, the selection ends at 0, so Find returns the first match in the
    // body.
    content_->moveCursor(QTextCursor::Start);
    return Find(needle, 0);
}

bool ArticleView::Find(const QString& needle, int options) {
    loader_->Finish();  // the whole body, not only its first screen
    const QString text = content_->document()->toRawText();
    // The search starts where the selection ends, so repeated calls step through the hits. For
    // example, a hit selected at 10..14 makes the next search begin at 14, over the remaining
    // text.size() - 14 characters.
    const qsizetype start = content_->textCursor().selectionEnd();
    // Either Chinese script: folding keeps positions, so the match selected is the one shown.
    const bool both = HasScriptVariants(needle);
    const qsizetype found = both ? FindInEitherScript(text, needle, start, options)
                                 : FindText(text, needle, start, text.size() - start, options);
    if (found < 0) return false;
    // The focus moves only when the content tab is current, so a search finishing on another tab
    // leaves the focus there.
    FocusContentIfShown();
    QTextCursor c(content_->document());
    c.setPosition(static_cast<int>(found));
    // The selection is needle.size() long. That matches the hit only because script folding keeps
    // positions unchanged.
    c.setPosition(static_cast<int>(found + needle.size()), QTextCursor::KeepAnchor);
    content_->setTextCursor(c);
    return true;
}

int ArticleView::TopPosition() const {
    // While a place is pending, the same value is returned, even if the layout has not yet
    // scrolled there.
    if (pendingTop_ >= 0) return pendingTop_;
    // A pixel into the view: its very top edge is the gap above the first
    // line shown, which hits the end of the line before it, so a kept place
    // crept up a line each time it was kept again.
    return content_->cursorForPosition(QPoint(0, 1)).position();
}

void ArticleView::ScrollToPosition(int position) {
    // Negative positions become 0. ApplyTopPosition keeps the value for later resizes.
    pendingTop_ = std::max(0, position);
    ApplyTopPosition();
}

void ArticleView::ApplyTopPosition() {
    if (pendingTop_ < 0) return;
    QTextDocument* doc = content_->document();
    // characterCount includes the final paragraph separator, so the last position that can be used
    // is characterCount - 1. For example, with 100 characters in and a request for 250, the loader
    // finishes; if the text is still shorter, the position is clamped to 99.
    if (pendingTop_ >= doc->characterCount()) loader_->Finish();  // the place lies beyond what is in yet
    const int position = std::min(pendingTop_, doc->characterCount() - 1);
    const QTextBlock block = doc->findBlock(position);
    // The block's top plus the y of the display line holding the position gives the pixel offset
    // of that line. The edit's vertical scroll bar counts in those pixels.
    qreal top = doc->documentLayout()->blockBoundingRect(block).top();  // lays the text out up to there
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(position - block.position());
        if (line.isValid()) top += line.y();
    }
    content_->verticalScrollBar()->setValue(static_cast<int>(top));
}

void ArticleView::FocusContentIfShown() {
    if (pages_->currentWidget() == contentPage_) content_->setFocus();
}

void ArticleView::SelectCurrentLine() {
    QTextCursor c = content_->textCursor();
    const QTextBlock block = c.block();
    // The selection runs from the start of the caret's display line. The end moves in from the
    // block's end only when this is not the block's last line, so the last line also takes the
    // paragraph break.
    const int inBlock = c.position() - block.position();
    // For example, a 21-character block wrapped at 12 gives 0..12 for a caret at 5, and 12..21 for
    // a caret at 15, clamped at the end of the text.
    int start = block.position(), end = block.position() + block.length();
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (line.isValid()) {
            start = block.position() + line.textStart();
            if (line.lineNumber() + 1 < layout->lineCount()) end = start + line.textLength();
        }
    }
    end = std::min(end, content_->document()->characterCount() - 1);  // the last line reaches the end of the text
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    content_->setTextCursor(c);
    // The view is read-only: asking it to delete the selection changes nothing.
}

QString ArticleView::CaretPositionText() const {
    const QTextCursor c = content_->textCursor();
    const QTextBlock block = c.block();
    const int inBlock = c.position() - block.position();
    // The row is the block's first line number plus the line's number inside the block. The column
    // is counted from that display line's start. The max below keeps a negative line number from
    // showing.
    int row = block.firstLineNumber(), column = inBlock;
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (line.isValid()) {
            row += line.lineNumber();
            column = inBlock - line.textStart();
        }
    }
    return Message(Msg::LineLabel) + QString::number(std::max(row, 0)) + QStringLiteral("  ") +
           Message(Msg::ColumnLabel) + QString::number(column);
}

bool ArticleView::AttachmentViewEvent(QAbstractItemView* view, QEvent* event) {
    // Only the key events handled here return true, so the view does not act on them as well.
    // Mouse events always go on to the view after this filter has seen them.
    QItemSelectionModel* selection = view->selectionModel();
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad bit is cleared, so the keypad's Enter counts as a plain Enter.
        const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
            // Enter is swallowed even when nothing is selected.
            if (selection->hasSelection()) emit AttachmentActivated();  // the menu's default item, Open
            return true;
        }
        if ((key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) ||
            (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)) {
            const QRect item = view->visualRect(view->currentIndex());
            // The menu opens at the centre of the current item, or at the viewport's top left when
            // there is none.
            const QPoint at = item.isValid() ? item.center() : QPoint(0, 0);
            emit AttachmentMenuRequested(view->viewport()->mapToGlobal(at));
            return true;
        }
        return false;
    }
    const bool press = event->type() == QEvent::MouseButtonPress, twice = event->type() == QEvent::MouseButtonDblClick;
    if (!press && !twice) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex at = view->indexAt(mouse->position().toPoint());
    const bool plain = mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier;
    // The first click of a double click leaves only its item selected; the
    // double click gives the selection back before it opens it.
    if (press) {
        // A press counts as the second half of a double click when it lands on the same item
        // within the system's double-click interval.
        const bool second = at == lastPressed_ && mouse->timestamp() - lastPressTime_ <
                                                      static_cast<quint64>(QApplication::doubleClickInterval());
        lastPressed_ = at;
        lastPressTime_ = mouse->timestamp();
        // For example, with A, B and C selected, a plain press on B records all three. The view
        // then narrows the selection to B, and the double click on B selects A, B and C again.
        // This runs before the view itself handles the double click, so AttachmentActivated sees
        // the full selection.
        if (!second)
            pressedSelection_ =
                plain && at.isValid() && selection->isSelected(at) ? selection->selection() : QItemSelection();
    } else if (plain && at.isValid() && pressedSelection_.contains(at)) {
        selection->select(pressedSelection_, QItemSelectionModel::ClearAndSelect);
    }
    return false;
}

bool ArticleView::eventFilter(QObject* watched, QEvent* event) {
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(attachments_), static_cast<QAbstractItemView*>(icons_)})
        if (view && (watched == view || watched == view->viewport())) return AttachmentViewEvent(view, event);
    if (pendingTop_ >= 0 && (watched == content_ || watched == content_->viewport())) {
        // The reader moves on by hand; until then a new size keeps the place.
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::Wheel || type == QEvent::MouseButtonPress)
            pendingTop_ = -1;
        else if (type == QEvent::Resize)
            QMetaObject::invokeMethod(this, &ArticleView::ApplyTopPosition, Qt::QueuedConnection);
    }
    if (watched == content_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only the Control bit is tested, so Ctrl+Y still selects the line when other modifiers
        // are held as well.
        if (key->key() == Qt::Key_Y && (key->modifiers() & Qt::ControlModifier)) {
            SelectCurrentLine();
            return true;
        }
    }
    if (watched == content_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QString link = content_->anchorAt(mouse->position().toPoint());
        // A link opens only on a left release with no selection, so a drag that selects text
        // across a link does not open it. Returning true keeps the release from the edit.
        if (mouse->button() == Qt::LeftButton && link.size() > 1 && !content_->textCursor().hasSelection()) {
            OpenInBrowser(link);  // "www.example.com" becomes a web address
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qbx
