// A name typed into the program's own file dialog, as a user types it: once
// the dialog is up (on a busy machine it takes a while), the type chosen in
// its type box by the arrow keys, the name typed over the proposed one, and
// Enter. A dialog that does not take the name goes after 30 seconds, so a
// test never hangs on it.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace qbx::testing {

// `type`: the entry of the type box to choose, or -1 to leave it.
inline void TypeIntoNextFileDialog(const QString& name, int type = -1) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [name, type, poll] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* edit = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        auto* types = dialog ? dialog->findChild<QComboBox*>("fileTypeCombo") : nullptr;
        if (!edit || !types || !edit->isVisible()) return;
        poll->deleteLater();
        if (type >= 0 && type < types->count()) {
            types->setFocus();
            while (types->currentIndex() != type)
                QTest::keyClick(types, type > types->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        }
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    poll->start(100);
    QTimer::singleShot(30000, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
}

}  // namespace qbx::testing
