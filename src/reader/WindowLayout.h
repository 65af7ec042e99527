// The main window's layout: its place and state on screen, the control bar's
// toolbars (shown, placed, floating, reset), the left pane beside the article
// (shown, width), the status bar and full screen; taken from the settings at
// the start and given back to them at the end.
#pragma once

#include <QMap>
#include <QObject>
#include <QRect>

#include "settings/Settings.h"

class QMainWindow;
class QSplitter;
class QToolBar;
class QWidget;

namespace qbx {

class WindowCommands;

class WindowLayout : public QObject {
    Q_OBJECT
public:
    WindowLayout(QMainWindow& window, WindowCommands& commands, QSplitter& splitter, QWidget& leftPane);

    // Puts the stored place, toolbars, left pane and status bar into the
    // window, in the order the stored file expects: the window's state before
    // its place, the toolbars' places before they are arranged into rows.
    void Apply(const Settings& values);
    void Collect(Settings& values) const;
    // The first start's place: the design's size, as far as the screen's free
    // area holds it, in its middle.
    QRect FirstStartBounds(const Settings& values) const;

    bool StatusBarVisible() const;
    void SetStatusBarVisible(bool visible);
    // A hidden pane keeps the width it had, for the next start too.
    int LeftPaneWidth() const;
    void SetLeftPaneWidth(int width);
    bool LeftPaneVisible() const;
    void SetLeftPaneVisible(bool visible);

    // A docked toolbar's place counts from the control bar's corner, as the
    // stored places do; a floating one's is where it floats.
    ToolbarPlace Toolbar(const QString& name) const;
    void SetToolbarVisible(const QString& name, bool visible);
    void SetToolbarGeometry(const QString& name, const QRect& geometry);
    void ResetToolbars();
    // Qt lays docked toolbars out itself; the stored places decide the rows
    // and the order in each row.
    void ArrangeDockedToolbars();
    // A toolbar dragged out of the control bar floats in a small tool window
    // with its caption and a close box; closing it hides the toolbar.
    void ToolbarFloated(QToolBar* bar);

    bool FullScreen() const { return fullScreen_; }
    void SetFullScreen(bool on);

private:
    QPoint ToolbarAreaOrigin() const;

    QMainWindow& window_;
    WindowCommands& commands_;
    QSplitter& splitter_;
    QWidget& leftPane_;
    QMap<QString, bool> toolbarShown_;  // kept while full screen hides the control bar
    bool fullScreen_ = false;
    int hiddenLeftWidth_ = 180;
};

}  // namespace qbx
