#include "Interaction.h"

#include "FontColorDialog.h"
#include "NameOnlyIconProvider.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>

namespace qbx {
namespace {

// The interaction in use lives on the application object, with the real one
// it falls back to, so nothing of it outlives the application.
class InteractionHolder : public QObject {
public:
    explicit InteractionHolder(QObject* application) : QObject(application) {
        setObjectName(QStringLiteral("QuireboxInteraction"));
    }
    static InteractionHolder& Of(QCoreApplication* app) {
        if (!app) qFatal("dialogs need the application object");
        if (auto* holder =
                app->findChild<InteractionHolder*>(QStringLiteral("QuireboxInteraction"), Qt::FindDirectChildrenOnly))
            return *holder;
        return *new InteractionHolder(app);
    }
    UserInteraction real;
    UserInteraction* current = &real;
};

}  // namespace

UserInteraction& Interaction() { return *InteractionHolder::Of(QCoreApplication::instance()).current; }

void SetInteraction(UserInteraction* interaction) {
    InteractionHolder& holder = InteractionHolder::Of(QCoreApplication::instance());
    holder.current = interaction ? interaction : &holder.real;
}

QString QtFilter(const QString& barFilter) {
    const QStringList parts = barFilter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        // "*.*" is every file; on Linux that is "*", and a save dialog would
        // otherwise give a typed name the "extension" "*".
        for (QString& p : patterns)
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
        const QString joined = patterns.join(u' ');
        // A description that already shows its patterns ("Text file(*.txt)") keeps them once.
        QString description = parts[i];
        if (!description.contains(u'('))
            description += QStringLiteral(" (") + joined + u')';
        else if (!description.contains(joined))
            description = description.left(description.indexOf(u'(')) + u'(' + joined + u')';
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

// The extension a Qt name filter gives a typed name: "Text file(*.txt)" → "txt";
// empty for "*" or several patterns.
QString FilterSuffix(const QString& qtFilter) {
    const qsizetype open = qtFilter.lastIndexOf(u'(');
    const QString patterns = qtFilter.mid(open + 1).chopped(qtFilter.endsWith(u')') ? 1 : 0).trimmed();
    if (patterns.contains(u' ') || !patterns.startsWith(QLatin1String("*."))) return QString();
    const QString suffix = patterns.mid(2);
    return suffix.contains(u'*') || suffix.contains(u'?') ? QString() : suffix;
}

// Qt's file dialog would complete every typed name without an extension with
// the default one, and select that file while the name is typed. An open
// dialog takes a name that exists as typed as it is, so any existing file can
// be chosen by typing its name; only a name that does not exist is completed.
class ProgramFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QString openSuffix;  // the extension an open dialog completes a typed name with

    void accept() override {
        auto* typed = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (fileMode() == ExistingFile && typed && !openSuffix.isEmpty() && !typed->text().isEmpty()) {
            const QFileInfo asTyped(directory().filePath(typed->text()));
            if (!asTyped.exists() && !asTyped.fileName().contains(u'.') &&
                QFileInfo::exists(asTyped.filePath() + u'.' + openSuffix))
                typed->setText(typed->text() + u'.' + openSuffix);
        }
        QFileDialog::accept();
    }
};

// Qt's file dialog configured as the program's open and save dialogs: a
// typed name without an extension gets the chosen filter's, else
// `fallbackSuffix`; none with a filter of `anyName`.
QString RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title, const QString& start,
                      const QStringList& filters, int* filterIndex, const QString& fallbackSuffix,
                      const QStringList& anyName = {}) {
    NameOnlyIconProvider icons;  // outlives the dialog that uses it
    ProgramFileDialog dialog(parent, title, start);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    const int index = filterIndex && *filterIndex >= 0 && *filterIndex < filters.size() ? *filterIndex : 0;
    if (!filters.isEmpty()) dialog.selectNameFilter(filters[index]);
    const auto useSuffixOf = [&dialog, mode, fallbackSuffix, anyName](const QString& filter) {
        const QString suffix = anyName.contains(filter)         ? QString()
                               : FilterSuffix(filter).isEmpty() ? fallbackSuffix
                                                                : FilterSuffix(filter);
        if (mode == QFileDialog::AcceptOpen)
            dialog.openSuffix = suffix;
        else
            dialog.setDefaultSuffix(suffix);
    };
    useSuffixOf(filters.value(index));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, useSuffixOf);
    // The proposed name as it is: selecting a filter must not have changed its extension.
    if (mode == QFileDialog::AcceptSave && !start.isEmpty()) dialog.selectFile(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    if (filterIndex)
        *filterIndex = static_cast<int>(std::max<qsizetype>(filters.indexOf(dialog.selectedNameFilter()), 0));
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QMessageBox::StandardButton UserInteraction::Message(QWidget* parent, const QString& text, const QString& caption,
                                                     QMessageBox::Icon icon, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, caption, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString UserInteraction::OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                      const QString& filter) {
    return RunFileDialog(parent, QFileDialog::AcceptOpen, title, folder, QtFilter(filter).split(QStringLiteral(";;")),
                         nullptr, QStringLiteral("qbx"));
}

QString UserInteraction::SaveFileName(QWidget* parent, const QString& title, const QString& proposed,
                                      const QString& filter, int* filterIndex) {
    // A filter for any name ("*", a site's folder; not "*.*", all files)
    // gives a typed name no extension.
    const QStringList filters = QtFilter(filter).split(QStringLiteral(";;"));
    const QStringList parts = filter.split(u'|');
    QStringList anyName;
    for (int i = 0; i + 1 < parts.size() && i / 2 < filters.size(); i += 2)
        if (parts[i + 1] == QLatin1String("*")) anyName << filters[i / 2];
    return RunFileDialog(parent, QFileDialog::AcceptSave, title, proposed, filters, filterIndex, QStringLiteral("txt"),
                         anyName);
}

QString UserInteraction::ExistingDirectory(QWidget* parent, const QString& title, const QString& folder) {
    NameOnlyIconProvider icons;  // outlives the dialog that uses it
    QFileDialog dialog(parent, title, folder);
    dialog.setIconProvider(&icons);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

std::optional<QColor> UserInteraction::Color(QWidget* parent, const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, parent);
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

std::optional<UserInteraction::FontChoice> UserInteraction::Font(QWidget* parent, const QFont& initial,
                                                                 const QColor& initialColor) {
    FontColorDialog dialog(initial, initialColor, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return FontChoice{dialog.SelectedFont(), dialog.SelectedColor()};
}

int UserInteraction::Exec(QDialog* dialog) { return dialog->exec(); }

bool UserInteraction::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool UserInteraction::Print(QWidget* parent, QPrinter* printer) {
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool UserInteraction::StartProgram(const QString& program) { return QProcess::startDetached(program, {}); }

}  // namespace qbx
