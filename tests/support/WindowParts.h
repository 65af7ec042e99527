// The main window's parts, found the way the language files find them: by
// object name. Tests reach widgets through these instead of the window's members.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <stdexcept>
#include <string>

#include "dialogs/FindDialog.h"
#include "reader/ArticleFinder.h"
#include "reader/ArticlePresenter.h"
#include "reader/AttachmentActions.h"
#include "reader/ContentsController.h"
#include "reader/ContentsModel.h"
#include "reader/DocumentController.h"
#include "reader/MainWindow.h"
#include "reader/SearchController.h"
#include "reader/StatusPanels.h"
#include "reader/WindowLayout.h"
#include "widgets/EngravedLabel.h"

namespace qbx::testing {

template <typename T>
T* Part(const QObject& window, const char* name) {
    // findChild matches both type and object name and searches the whole tree of children. It
    // throws, so a renamed or retyped widget fails the test with its name instead of returning a
    // null pointer.
    T* part = window.findChild<T*>(QLatin1String(name));
    if (!part) throw std::logic_error(std::string("the window has no ") + name);
    return part;
}

// #Name turns the function's name into the object name it looks for. For example, RichEdit(window)
// finds the QTextEdit named "RichEdit". A widget with that name but another type is not found.
#define QBX_WINDOW_PART(Type, Name) \
    inline Type* Name(const QObject& window) { return Part<Type>(window, #Name); }
QBX_WINDOW_PART(QTextEdit, RichEdit)
QBX_WINDOW_PART(QTreeView, TreeView)
QBX_WINDOW_PART(QListWidget, SearchListBox)
QBX_WINDOW_PART(QTreeWidget, ListView)
QBX_WINDOW_PART(QComboBox, Edit1)
QBX_WINDOW_PART(QToolButton, GoSpeedBtn)
QBX_WINDOW_PART(EngravedLabel, SearchLabel)
QBX_WINDOW_PART(QSlider, SearchTrackBar)
QBX_WINDOW_PART(QWidget, LeftForm)
QBX_WINDOW_PART(QTabWidget, LeftPageControl)
QBX_WINDOW_PART(EngravedLabel, ZaqorLabel)
QBX_WINDOW_PART(QTabWidget, RightPageControl)
QBX_WINDOW_PART(QToolButton, HtmSpeedBtn)
QBX_WINDOW_PART(EngravedLabel, TitleLabel)
QBX_WINDOW_PART(QToolButton, PrevSpeedButton)
QBX_WINDOW_PART(QToolButton, NextSpeedButton)
QBX_WINDOW_PART(QGroupBox, ContextTypeRadioGroup)
QBX_WINDOW_PART(QStackedWidget, ContentStack)
QBX_WINDOW_PART(QLabel, AttachmentNotice)
QBX_WINDOW_PART(QListView, AttachmentIconView)
QBX_WINDOW_PART(QStackedWidget, AttachmentViews)
#undef QBX_WINDOW_PART
inline qbx::StatusPanels* StatusPanelsOf(const QObject& window) {
    // Written out by hand because the function names carry "Of" and differ from the object names.
    return Part<qbx::StatusPanels>(window, "StatusPanels");
}
// findChild only sees the dialog if it is a child of the window.
inline qbx::FindDialog* FindDialogOf(const QObject& window) { return Part<qbx::FindDialog>(window, "FindDialog"); }

}  // namespace qbx::testing
