#include "ui/kit/CustomToolTip.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/hub/OzraIntermidate.h"

CustomToolTip::CustomToolTip(QWidget* parent) : QWidget(parent), label(new QLabel(this)) {
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral(
        "QLabel {    background-color: #FFFFFF;    color: #000000;    border: 1px solid #CCCCCC;"
        "    border-radius: 3px;    padding: 4px 8px;    font: 9pt 'Microsoft YaHei';}"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::signalLanguageChanged, this,
                &CustomToolTip::refreshLanguage);
    }
    hide();
}

CustomToolTip* CustomToolTip::instance() {
    // Parentless and alive until the application ends; the pointer is reset
    // if the application deletes it first.
    static QPointer<CustomToolTip> tip;
    if (tip.isNull()) {
        tip = new CustomToolTip();
    }
    return tip;
}

void CustomToolTip::showTip(const QString& newText, QWidget* newTarget, const QPoint& cursor) {
    text = newText;
    target_ = newTarget;
    label->setText(text);
    label->adjustSize();
    resize(label->size());
    QPoint at = cursor + QPoint(10, 20);
    // The screen under the cursor: near its corner the proposed point lies
    // off every screen, which is exactly when the tip must move back.
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (screen == nullptr) {
        screen = QGuiApplication::screenAt(at);
    }
    if (screen != nullptr) {
        const QRect area = screen->geometry();
        if (at.x() + width() > area.right()) {
            at.setX(area.right() - width() - 5);
        }
        if (at.y() + height() > area.bottom()) {
            at.setY(cursor.y() - height() - 5);
        }
    }
    move(at);
    show();
}

void CustomToolTip::hideTip() {
    target_ = nullptr;
    text.clear();
    hide();
}

QString CustomToolTip::shownText() const {
    return label->text();
}

void CustomToolTip::refreshLanguage(int /*index*/) {
    if (!isVisible()) {
        return;
    }
    if (target_ && !target_->toolTip().isEmpty()) {
        text = target_->toolTip();
    }
    label->setText(text);
    label->adjustSize();
    resize(label->size());
}

void CustomToolTip::paintEvent(QPaintEvent* /*event*/) {
    // Only the label is seen.
}
