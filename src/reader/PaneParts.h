// Small pieces the panes are built from: a widget with its object name (the
// language files address widgets by it), a property caption, a read-only field.
#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace qbx {

template <typename T>
T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// A caption over a property field.
QWidget* PropertyCaption(const char* name, const char* text, QWidget* parent);
// A property field: shown, not edited.
QLineEdit* PropertyField(const char* name, QWidget* parent);

}  // namespace qbx
