/*
 * Replaces the closed box's look and its opening. A left press opens the popup and sets
 * popupShown, hidePopup() clears it, and paintEvent() draws border, text and arrow by hand from
 * that flag, the hover state and the current text.
 */
#include "ui/kit/CustomComboBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/ComboItemDelegate.h"

CustomComboBox::CustomComboBox(QWidget* parent)
    : QComboBox(parent), arrowPixmap(QStringLiteral(":/images/camera/downarrow.svg")) {
    setFixedSize(221, 22);
    setItemDelegate(new ComboItemDelegate(this));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral(
        "QComboBox { border: none; padding: 0px; background: rgba(255, 255, 255, 126); }"
        "QComboBox::drop-down { border: none; width: 0px; }"
        "QComboBox::down-arrow { image: none; }"
        "QComboBox::menu-indicator { image: none; }"));
}

void CustomComboBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QComboBox::mousePressEvent(event);
        return;
    }
    // Set before showPopup(), so that a hidePopup() during that call is not overwritten
    // afterwards.
    popupShown = true;
    showPopup();
    update();
    event->accept();
}

// Qt calls this virtual when the popup closes after a choice or a click elsewhere, so the flag is
// cleared here.
void CustomComboBox::hidePopup() {
    QComboBox::hidePopup();
    popupShown = false;
    update();
}

void CustomComboBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect().adjusted(1, 1, -1, -1);
    QColor border(180, 180, 180);
    // An open popup takes precedence over hovering.
    if (popupShown) {
        border = QColor(0, 122, 255);
    } else if (underMouse()) {
        border = QColor(130, 180, 255);
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(r, 4, 4);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor(51, 51, 51));
    // At the fixed width of 221, r is 219 wide and the text gets 219 - 8 - 24 = 187 pixels, ending
    // at x 195. The arrow covers x 203 to 212, so elided text stays clear of it.
    const QRect textArea = r.adjusted(8, 0, -24, 0);
    painter.drawText(
        textArea, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(currentText(), Qt::ElideRight, textArea.width()));
    if (!arrowPixmap.isNull()) {
        painter.drawPixmap(QRect(r.right() - 16, r.center().y() - 5, 10, 10), arrowPixmap);
    }
}
