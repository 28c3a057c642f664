/*
 * Gives small frameless cards a common look and a common way to be dragged. layOutCard takes
 * widgets the caller has already created, names, places and styles them, then sets the window's
 * flags, translucency and shadow. Drag holds the state of one drag between mouse events, so its
 * owner keeps one instance and forwards press, move and release to it.
 */
#include "ui/dialogs/CardLook.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include "ui/kit/DropShadow.h"

namespace cardlook {

// The selector matches the object name "widget" that layOutCard gives the card; under another name
// the card would lose its background and border.
const char kCard[] =
    "QWidget#widget { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #EEF1FF, "
    "stop:0.35 #FFFFFF, stop:1 #FFFFFF); border: 1px solid rgba(180,160,255,0.25); "
    "border-radius: 5px; }";
const char kTitle[] =
    "font-size: 14px; font-weight: 600; color: #3D3D3D; background: qlineargradient(x1:0, y1:0, "
    "x2:0, y2:1, stop:0 #E6ECFF, stop:1 rgba(255,255,255,0)); border-top-left-radius: 5px; "
    "border-top-right-radius: 5px;";
const char kLine[] = "background: rgba(180,160,255,0.25); border: none;";
const char kPrimaryButton[] =
    "QPushButton { border-radius: 10px; border: none; color: white; font-size: 12px; padding: 0; "
    "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #8F7BFF, stop:1 #6A5CFF); }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #7C69FF, "
    "stop:1 #5A4CE6); }"
    "QPushButton:pressed { background: #5A4CE6; }";
const char kSecondaryButton[] =
    "QPushButton { border-radius: 10px; background: #F2F4FF; border: 1px solid "
    "rgba(180,160,255,0.4); color: #666666; font-size: 12px; padding: 0; }"
    "QPushButton:hover { background: #E8EBFF; }"
    "QPushButton:pressed { background: #DADFFF; color: #555555; }";

void layOutCard(QWidget* window, const char* windowName, Qt::WindowFlags windowFlags, QWidget* card,
                QLabel* title, QFrame* line, QWidget* closeButton, const QString& titleStyle,
                int blur) {
    window->setObjectName(QLatin1String(windowName));
    window->resize(250, 180);
    window->setStyleSheet(
        QStringLiteral("#%1 { background: transparent; }").arg(QLatin1String(windowName)));
    card->setObjectName(QStringLiteral("widget"));
    card->setGeometry(10, 10, 230, 160);
    card->setStyleSheet(QLatin1String(kCard));
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setGeometry(0, 0, 230, 30);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(titleStyle);
    line->setObjectName(QStringLiteral("line"));
    line->setGeometry(0, 31, 230, 1);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QLatin1String(kLine));
    closeButton->setObjectName(QStringLiteral("closeBtn"));
    closeButton->setGeometry(200, 5, 20, 20);
    closeButton->setCursor(Qt::PointingHandCursor);
    // setWindowFlags hides a window that is already visible, so call this during construction,
    // before the first show.
    window->setWindowFlags(windowFlags | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_TranslucentBackground);
    applyDropShadow(card, blur);
}

void Drag::press(QWidget* window, QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Global coordinates stay valid while the window moves under the cursor. Window at (300,
        // 200), press at (340, 215): offset (40, 15); with the cursor at (400, 260), move() puts
        // the window at (360, 245).
        offset = event->globalPosition().toPoint() - window->frameGeometry().topLeft();
        dragging = true;
    }
}

void Drag::move(QWidget* window, QMouseEvent* event) {
    // A move event reports no single button, so the held buttons are tested. The flag rejects
    // moves without a press seen here, which would use an old offset.
    if (dragging && (event->buttons() & Qt::LeftButton)) {
        window->move(event->globalPosition().toPoint() - offset);
    }
}

void Drag::release() {
    dragging = false;
}

}  // namespace cardlook
