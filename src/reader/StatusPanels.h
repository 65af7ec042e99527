// The status bar's three panels (100, 150 and at least 282 pixels): node
// count, text length and the caret position or the current long hint, each
// drawn with a white copy one pixel right and below. The last panel reaches to
// the bar's right end, so a long hint uses all the room there is.
#pragma once

#include <QWidget>
#include <functional>

namespace qbx {

class StatusPanels : public QWidget {
public:
    static constexpr int kWidths[3] = {100, 150, 282};
    // `text(panel)` gives a panel's text; `ready()` is false until the window
    // has been created, and nothing is drawn before.
    StatusPanels(std::function<QString(int)> text, std::function<bool()> ready, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QRect PanelRect(int panel) const;
    // What a panel showed when it was last painted.
    QString ShownText(int panel) const { return shown_[panel]; }
    // What a panel shows when it is next painted.
    QString Text(int panel) const { return text_(panel); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QString(int)> text_;
    std::function<bool()> ready_;
    QString shown_[3];
};

}  // namespace qbx
