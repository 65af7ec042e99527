/*
 * Turns a RescueReport into lines of text and shows them in a read-only, wrapping box with a Close
 * button. RescueReportText writes what was found and whether the header and catalogue were read.
 * It then writes either a single nothing-lost line or the loss counts followed by two lists of
 * ranges, each capped at maxRanges.
 */
#include "RescueReportDialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/Messages.h"

namespace qbx {
namespace {

// Picks the message for a range by its kind; article and count are filled in only for the kinds
// whose text uses them. A kind outside the switch gives an empty string.
QString RangeWhat(const RescueReport::Range& r) {
    using Kind = RescueReport::Range::Kind;
    switch (r.kind) {
    case Kind::NothingSound:
        return Message(Msg::RescueNothingSound);
    case Kind::BodyCut:
        return Message(Msg::RescueBodyCut).arg(r.article).arg(r.count);
    case Kind::BodyLength:
        return Message(Msg::RescueBodyLength).arg(r.article);
    case Kind::AttachmentsDamaged:
        return Message(Msg::RescueAttachmentsDamaged).arg(r.count).arg(r.article);
    case Kind::RecordMissing:
        return Message(Msg::RescueRecordMissing);
    }
    return {};
}

// Adds nothing for an empty list. Otherwise it adds a blank line, the heading and up to `most`
// ranges, each with begin, end and their difference as its length. With 250 ranges and a `most` of
// 200, 200 range lines follow and then one line counting the 50 left out.
void AddRanges(QStringList& lines, const QString& heading, const std::vector<RescueReport::Range>& ranges, int most) {
    if (ranges.empty()) return;
    lines << QString() << heading;
    const int count = static_cast<int>(ranges.size());
    for (int i = 0; i < count && i < most; ++i) {
        const RescueReport::Range& r = ranges[static_cast<size_t>(i)];
        lines << QStringLiteral("  ") +
                     Message(Msg::RescueRange).arg(r.begin).arg(r.end).arg(r.end - r.begin).arg(RangeWhat(r));
    }
    if (count > most) lines << QStringLiteral("  ") + Message(Msg::RescueMore).arg(count - most);
}

}  // namespace

QString RescueReportText(const RescueReport& report, int maxRanges) {
    QStringList lines;
    lines << Message(Msg::RescueFound).arg(report.articles).arg(report.attachments);
    lines << Message(report.headerRead      ? Msg::RescueHeaderRead
                     : report.passwordAsked ? Msg::RescueHeaderLostPasswordAsked
                                            : Msg::RescueHeaderLost);
    lines << (report.catalogRead ? Message(Msg::RescueCatalogRead).arg(report.catalogPos)
                                 : Message(Msg::RescueCatalogLost));
    // An intact document ends the report here, so the loss counts and range lists appear only when
    // SomethingLost() is true.
    if (!report.SomethingLost()) {
        lines << Message(Msg::RescueNothingLost);
        return lines.join(u'\n');
    }
    lines << Message(Msg::RescueLostCounts)
                 .arg(report.cutBodies)
                 .arg(report.badAttachments)
                 .arg(report.lostRecords)
                 .arg(report.unplaced);
    if (report.badLengths) lines << Message(Msg::RescueBadLengths).arg(report.badLengths);
    AddRanges(lines, Message(Msg::RescueLosses), report.losses, maxRanges);
    AddRanges(lines, Message(Msg::RescueDamage), report.damage, maxRanges);
    return lines.join(u'\n');
}

RescueReportDialog::RescueReportDialog(QWidget* parent, const RescueReport& report) : QDialog(parent) {
    setObjectName(QStringLiteral("RescueReportDialog"));
    setWindowTitle(Message(Msg::RescueReportTitle));
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("RescueReportText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);  // long lines read whole, without scrolling
    text_->setPlainText(RescueReportText(report));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    closeButton_ = buttons->button(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addWidget(text_);
    box->addWidget(buttons);
    resize(560, 360);
}

}  // namespace qbx
