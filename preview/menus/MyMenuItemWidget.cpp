/*
 * Draws a menu row whose background follows two flags, hovered and pressed. The mouse handlers
 * only change the flags and request a repaint; painting then picks the fill. The click is sent on
 * release rather than on press, so dragging off the row before letting go cancels it.
 */
#include "preview/menus/MyMenuItemWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

MyMenuItemWidget::MyMenuItemWidget(const QString& text, const QIcon& icon, int width,
                                   QWidget* parent)
    : QWidget(parent) {
    setFixedSize(width, 32);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 0, 12, 0);
    layout->setSpacing(8);
    textLabel_ = new QLabel(text, this);
    textLabel_->setFixedHeight(32);
    textLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The labels stay transparent so that the rounded fill painted by the row shows behind them.
    textLabel_->setStyleSheet(
        QStringLiteral("QLabel { background: transparent; color: #333333; font-size: 12px;}"));
    iconLabel_ = new QLabel(this);
    iconLabel_->setFixedSize(18, 18);
    iconLabel_->setAlignment(Qt::AlignCenter);
    iconLabel_->setStyleSheet(QStringLiteral("QLabel { background: transparent; }"));
    if (!icon.isNull()) {
        iconLabel_->setPixmap(icon.pixmap(14, 14));
    }
    layout->addWidget(textLabel_, 1, Qt::AlignVCenter);
    layout->addWidget(iconLabel_, 0, Qt::AlignVCenter);
}

MyMenuItemWidget::~MyMenuItemWidget() = default;

bool MyMenuItemWidget::event(QEvent* event) {
    if (event->type() == QEvent::Enter) {
        hovered_ = true;
        update();
    } else if (event->type() == QEvent::Leave) {
        hovered_ = false;
        // Leaving also drops the pressed look, so the row does not come back dark when the mouse
        // returns.
        pressed_ = false;
        update();
    }
    return QWidget::event(event);
}

void MyMenuItemWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
    QWidget::mousePressEvent(event);
}

void MyMenuItemWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before the signal, because the row may no longer exist once the receivers have run.
    pressed_ = false;
    update();
    // The widget that took the press also gets the release when the mouse is outside it, hence the
    // test of the position.
    if (rect().contains(event->position().toPoint())) {
        // Receivers close the menu (deleted later); one that deleted the
        // row at once leaves nothing here to touch.
        const QPointer<MyMenuItemWidget> self(this);
        emit clicked();
        if (!self) {
            event->accept();
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void MyMenuItemWidget::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before the base class handles the event, as a widget
        // can have only one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Pressed is tested first, since a pressed row is normally hovered as well.
        const QColor fill = pressed_   ? QColor(0xC0, 0xC0, 0xC0)
                            : hovered_ ? QColor(0xE0, 0xE0, 0xE0)
                                       : QColor(Qt::transparent);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect(), 6, 6);
    }
    QWidget::paintEvent(event);
}
