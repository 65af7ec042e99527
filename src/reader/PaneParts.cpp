/*
 * Makes the panes' property widgets, each given its object name through Named: a caption as a
 * transparent EngravedLabel, and a field as a QLineEdit that is both read-only and disabled.
 */
#include "PaneParts.h"

#include <QLineEdit>

#include "widgets/EngravedLabel.h"

namespace qbx {

QWidget* PropertyCaption(const char* name, const char* text, QWidget* parent) {
    auto* label = Named(new EngravedLabel(QString::fromUtf8(text), parent), name);
    label->Transparent = true;
    return label;
}

QLineEdit* PropertyField(const char* name, QWidget* parent) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    edit->setEnabled(false);
    return edit;
}

}  // namespace qbx
