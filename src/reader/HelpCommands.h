// The Help menu's commands: the manual, the home page, mail to the author
// and the About box.
#pragma once

class QWidget;

namespace qbx {

void ShowManual();
void VisitHomePage();
void MailAuthor();
void ShowAbout(QWidget* parent);

}  // namespace qbx
