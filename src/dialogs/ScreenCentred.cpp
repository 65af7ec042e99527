#include "ScreenCentred.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qbx {
namespace {

// Qt places a dialog over its parent before the show event; this moves it
// again before it reaches the screen.
class ScreenCentring : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = static_cast<QWidget*>(watched);
            const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                QRect frame(QPoint(), dialog->frameGeometry().size());
                frame.moveCenter(screen->availableGeometry().center());
                dialog->move(frame.topLeft());
            }
        }
        return false;
    }
};

}  // namespace

void CentreOnScreenWhenShown(QWidget* dialog) { dialog->installEventFilter(new ScreenCentring(dialog)); }

}  // namespace qbx
