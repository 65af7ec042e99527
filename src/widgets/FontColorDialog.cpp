/*
 * Embeds Qt's non-native font dialog as a plain child page, without its own window or buttons, and
 * puts a colour button and a sample label under it, with one OK/Cancel box for the whole dialog.
 * The chosen colour is kept in color_ and shown as a 16×16 swatch on the button. Both a colour
 * change and a font change run UpdateSample, which shows the current font in that colour. SetColor
 * runs last in the constructor because UpdateSample reads fonts_ and sample_.
 */
#include "FontColorDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/Messages.h"

namespace qbx {

FontColorDialog::FontColorDialog(const QFont& font, const QColor& color, QWidget* parent)
    : QDialog(parent),
      fonts_(new QFontDialog(font, this)),
      colorButton_(new QPushButton(Message(Msg::FontColorButton), this)),
      sample_(new QLabel(tr("AaBbYyZz"), this)) {
    setObjectName(QStringLiteral("FontColorDialog"));
    setWindowTitle(Message(Msg::FontDialogTitle));
    // The font page lives inside this dialog: no window, no buttons of its own.
    fonts_->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons);
    // With Qt::Widget the font dialog becomes an ordinary child that the layout can hold, instead
    // of opening a window of its own.
    fonts_->setWindowFlags(Qt::Widget);
    fonts_->setSizeGripEnabled(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(colorButton_, &QPushButton::clicked, this, [this] {
        // getColor gives an invalid colour when the user cancels, so the previous colour is kept.
        const QColor c = QColorDialog::getColor(color_, this);
        if (c.isValid()) SetColor(c);
    });
    connect(fonts_, &QFontDialog::currentFontChanged, this, &FontColorDialog::UpdateSample);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(colorButton_);
    colorRow->addWidget(sample_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fonts_, 1);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
    SetColor(color);
}

QFont FontColorDialog::SelectedFont() const { return fonts_->currentFont(); }

void FontColorDialog::SetColor(const QColor& color) {
    color_ = color;
    QPixmap swatch(16, 16);
    swatch.fill(color);
    colorButton_->setIcon(QIcon(swatch));
    UpdateSample();
}

void FontColorDialog::UpdateSample() {
    QFont f = fonts_->currentFont();
    // Only the sample is capped: a 72 pt pick is shown at 24 pt, a 10 pt one stays at 10, and
    // SelectedFont still returns the full size.
    f.setPointSizeF(std::min(f.pointSizeF(), 24.0));  // a large pick must not stretch the dialog
    sample_->setFont(f);
    QPalette p = sample_->palette();
    p.setColor(QPalette::WindowText, color_);
    sample_->setPalette(p);
}

}  // namespace qbx
