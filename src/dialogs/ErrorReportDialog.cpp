/*
 * Builds and shows the error report, and turns exceptions into it. RunGuarded runs a piece of
 * work, turns an exception's what() text into a message with ErrorText, and passes it to
 * ShowErrorReport. ShowErrorReport fills a fresh ErrorReportDialog with ErrorReportLines joined by
 * line breaks and runs it until it closes. In the dialog, Enter reports through a mail link from
 * the text box or the form, and Escape closes it.
 */
#include "ErrorReportDialog.h"

#include "widgets/DialogFlags.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "ScreenCentred.h"
#include "settings/ErrorTexts.h"
#include "settings/Localization.h"
#include "settings/Messages.h"
#include "text/CodePageText.h"
#include "widgets/Interaction.h"

namespace qbx {

// There are four bracketed headers, each followed by its value and, except for the last, a blank
// line. The values are the date in the system locale's short form, the version, the error message
// and a fixed request line: 4 + 4 + 3 = 11 lines.
QStringList ErrorReportLines(const QString& errorMessage) {
    return {
        u'[' + Message(Msg::ErrorDate) + u']',
        QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat),
        QString(),
        u'[' + Message(Msg::ProgramVersion) + u']',
        QString::fromLatin1(kVersionText),
        QString(),
        u'[' + Message(Msg::ErrorMessage) + u']',
        errorMessage,
        QString(),
        u'[' + Message(Msg::CurrentUse) + u']',
        QStringLiteral("Please tell me,Thank you!"),
    };
}

// kAuthorMail begins the link as it stands, so the scheme comes from it, and the subject follows
// after the question mark.
QUrl ErrorReportMailUrl() { return QUrl(QString::fromLatin1(kAuthorMail) + QStringLiteral("?subject=Error Report")); }

ErrorReportDialog::ErrorReportDialog(QWidget* parent) : QDialog(parent, kFixedDialogFlags) {
    setObjectName(QStringLiteral("ErrorShowForm"));
    CentreOnScreenWhenShown(this);
    setWindowTitle(QStringLiteral("出错"));
    details_ = new QPlainTextEdit(this);
    details_->setObjectName(QStringLiteral("Memo"));
    details_->setMinimumSize(297, 161);
    // The filter lets the dialog see the report box's keys before the box does.
    details_->installEventFilter(this);
    details_->setTabChangesFocus(true);  // Tab leaves the report for the buttons instead of typing a tab
    reportButton_ =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("报告给作者(&R)"), this);
    reportButton_->setObjectName(QStringLiteral("OkSpeedButton"));
    closeButton_ =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("关闭(&C)"), this);
    closeButton_->setObjectName(QStringLiteral("CancelSpeedButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(reportButton_);
    buttons->addWidget(closeButton_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(details_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (QPushButton* b : {reportButton_, closeButton_}) {
        b->setFlat(true);
        b->setAutoDefault(false);  // Enter is the form's: it reports
    }
    connect(reportButton_, &QPushButton::clicked, this, &ErrorReportDialog::Report);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    ApplyLanguage(this);
}

// Report only asks for the link to be opened and changes nothing in the dialog, so pressing Enter
// again opens it again.
void ErrorReportDialog::Report() { Interaction().OpenUrl(ErrorReportMailUrl()); }

void ErrorReportDialog::keyPressEvent(QKeyEvent* event) {
    // Return and keypad Enter are both handled here and not passed on, so QDialog never acts on
    // them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Report();
        return;
    }
    QDialog::keyPressEvent(event);  // Escape closes
}

// The form sees Enter before the text box, reports, and lets the line break through.
bool ErrorReportDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == details_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) Report();
        // Escape is consumed and closes the dialog directly, so it does not also travel on to the
        // box.
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowErrorReport(const QString& errorMessage) {
    // The dialog has no parent and lives on the stack, so it is destroyed when this function
    // returns.
    ErrorReportDialog form;
    form.Details()->setPlainText(ErrorReportLines(errorMessage).join(u'\n'));
    Interaction().Exec(&form);
}

QString ErrorText(const char* what) {
    const QByteArray bytes(what);
    // The decoder is stateless, so hasError reflects only these bytes and no earlier call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // Any invalid UTF-8 sequence sends the whole text through the code page 936 decoder instead.
    // Valid UTF-8, plain ASCII included, is kept as decoded.
    return LocalizedErrorText(utf8.hasError() ? Cp936ToUnicode(bytes) : text);
}

void RunGuarded(const std::function<void()>& work) {
    // Catching here keeps an exception from reaching the event loop. A std::exception shows its
    // own text, and anything else shows a fixed English line.
    try {
        work();
    } catch (const std::exception& e) {
        ShowErrorReport(ErrorText(e.what()));
    } catch (...) {
        ShowErrorReport(QStringLiteral("unknown error"));
    }
}

}  // namespace qbx
