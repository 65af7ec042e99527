// The size of the screen a widget is on: its own screen, else the primary
// one, else 1024×768 (no screen at all, as on some headless platforms).
#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qbx {

inline QSize ScreenSizeOf(const QWidget* widget) {
    const QScreen* s = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
}

}  // namespace qbx
