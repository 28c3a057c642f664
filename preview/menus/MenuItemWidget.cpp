/*
 * Builds a popup row from an icon box, a text label and an end label, and recolours it as the
 * mouse enters and leaves. Construction and both hover events go through one function, so the two
 * looks are defined in a single place. A press is announced before the base class sees it, and the
 * row may not survive that announcement.
 */
#include "preview/menus/MenuItemWidget.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

MenuItemWidget::MenuItemWidget(const QString& text, const QIcon& icon, QWidget* parent)
    : QWidget(parent), text_(text) {
    setMouseTracking(true);
    // Without this the Window brush that applyMenuRowHover() sets in the palette would not be
    // painted.
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(8);
    auto* iconBox = new QWidget(this);
    iconBox->setFixedSize(16, 16);
    auto* iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLabel_ = new QLabel(iconBox);
    iconLabel_->setAlignment(Qt::AlignCenter);
    if (!icon.isNull()) {
        iconLabel_->setPixmap(icon.pixmap(16, 16));
    }
    iconLayout->addWidget(iconLabel_, 0, Qt::AlignCenter);
    textLabel_ = new QLabel(text, this);
    textLabel_->setStyleSheet(QStringLiteral("color: #333333; font-size: 12px;"));
    // At least 30 pixels (the two characters of the source texts), else as
    // wide as the translated text.
    QFont textFont = textLabel_->font();
    // Measured at the same 12 pixels the style sheet uses. A text 45 wide gets 47, one 20 wide
    // gets 30.
    textFont.setPixelSize(12);
    textLabel_->setFont(textFont);
    textLabel_->setFixedWidth(std::max(30, QFontMetrics(textFont).horizontalAdvance(text) + 2));
    endLabel_ = new QLabel(this);
    endLabel_->setFixedSize(30, 1);
    endLabel_->setStyleSheet(QStringLiteral("background: transparent;"));
    layout->addWidget(iconBox);
    layout->addWidget(textLabel_);
    layout->addStretch();
    layout->addWidget(endLabel_);
    applyMenuRowHover(this, false);
}

MenuItemWidget::~MenuItemWidget() = default;

void MenuItemWidget::mousePressEvent(QMouseEvent* event) {
    // A receiver may delete the row, after which neither members nor the base handler may be
    // touched; the event belongs to the caller and can still be accepted.
    const QPointer<MenuItemWidget> self(this);
    emit clicked();
    if (!self) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MenuItemWidget::enterEvent(QEnterEvent* event) {
    applyMenuRowHover(this, true);
    QWidget::enterEvent(event);
}

void MenuItemWidget::leaveEvent(QEvent* event) {
    applyMenuRowHover(this, false);
    QWidget::leaveEvent(event);
}

void applyMenuRowHover(MenuItemWidget* row, bool hovered) {
    if (row == nullptr) {
        return;
    }
    QPalette palette = row->palette();
    palette.setBrush(QPalette::All, QPalette::Window,
                     hovered ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white));
    row->setPalette(palette);
    // Setting a style sheet replaces the previous one, so the font size is repeated; it must match
    // the size the label's fixed width was measured with.
    row->textLabel()->setStyleSheet(hovered ? QStringLiteral("color: red; font-size: 12px;")
                                            : QStringLiteral("color:#333333; font-size: 12px;"));
}
