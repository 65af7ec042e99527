// Icons and type names for the file dialogs, decided by a file's name alone.
// Qt's own provider reads a file's first bytes when its name says nothing;
// in /proc or on a device that read blocks the dialog's helper thread, and
// closing the dialog then waits for it for ever.
#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace qbx {

class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QMimeType MimeOf(const QFileInfo& info) const;
    QMimeDatabase mimes_;
};

}  // namespace qbx
