#pragma once

#include <QMargins>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;
class SwitchBgImgBtn;

// The frame the laid-out panels (account, support) share: an outer layout
// with 14-pixel margins around the visible card "widget", whose vertical
// layout starts with a 30-pixel title bar (title at the left, a 24 x 24
// close button at the right) and a 10-pixel gap.
struct PanelFrame {
    QWidget* card;
    QVBoxLayout* content;
    QLabel* title;
    SwitchBgImgBtn* close;
};

// Builds the frame into `panel`: `cardStyle` styles the card,
// `contentMargins` are its layout's margins, `titleBarName` names the title
// bar, `titleStyle` styles the title. GUI thread.
PanelFrame buildPanelFrame(QWidget* panel, const QString& cardStyle, QMargins contentMargins,
                           const char* titleBarName, const QString& titleStyle);
