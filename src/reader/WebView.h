// The reader's side of the web view: the text browser that shows pages where
// no browser engine is plugged in, and which attachment the view shows.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "widgets/PageView.h"

namespace qbx {

// A plain text browser: what a window made without a factory shows pages in.
std::unique_ptr<PageView> MakeTextBrowserView(QWidget* parent);

// What the web view can show of an attachment, by its lower-cased extension:
// the first occurrence of extension + ";" in ".txt;.rtf;.htm;.html;.gif;.jpg;
// .jpeg;.swf;.mht;.eml;.doc;" decides.
enum class ViewClass { None, Page, Viewable, Document };
ViewClass ClassifyExtension(const QString& extension);

struct ViewChoice {
    int index = -1;          // the attachment to show; -1 when none
    bool automatic = false;  // a page or viewable: shown by itself on a node without text
};
// A page wins at once; else the first viewable; else the first document.
ViewChoice ChooseViewAttachment(const std::vector<QString>& names);

// Whether the web view can show the extracted attachment `file` (named
// `name`): pages and pictures, and mail or web archives that are MIME
// multipart; not Word documents, Flash movies or a plain mail message.
bool WebViewCanShow(const QString& name, const QString& file);

}  // namespace qbx
