/*
 * Builds the confirmation card for a working-mode switch and turns its two buttons into a
 * decision. The card keeps no copy of the mode: each show reads the process-wide audioSceneMode
 * and picks the warning, and OK reads it again and writes the opposite value. So the mode must
 * still hold its old value while the popup is open. refreshLanguage fills in the button's caption
 * and width, and has to run once before the first show. The mouse handlers share dragging_ and
 * dragOffset_ to move the window from press to release.
 */
#include "ui/settings/SwitchModeWidget.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/dialogs/CardLook.h"
#include "ui/kit/DirectionLayout.h"
#include "ui/kit/DropShadow.h"
#include "ui/kit/SwitchBgImgBtn.h"
#include "ui/kit/TeskarText.h"

namespace {

// A press on one of these (or on a child marked "noWindowDrag") is the
// control's, not a window drag.
bool takesMouseItself(const QWidget* widget) {
    // qobject_cast also matches subclasses, so QAbstractButton covers QPushButton and QCheckBox.
    // QComboBox needs its own test because it derives straight from QWidget. A widget without the
    // property yields an invalid QVariant, which converts to false.
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           widget->property("noWindowDrag").toBool();
}

}  // namespace

// card_ has to stay declared before the labels and buttons in the class: members are initialised
// in declaration order, and the others take it as their parent. Ownership follows that tree, so no
// destructor is needed.
SwitchModeWidget::SwitchModeWidget(QWidget* parent)
    : QWidget(parent),
      card_(new QWidget(this)),
      titleLabel_(new QLabel(card_)),
      line_(new QFrame(card_)),
      okBtn_(new QPushButton(card_)),
      closeBtn_(new SwitchBgImgBtn(card_)),
      contentLabel_(new QLabel(card_)) {
    // The shared title style is reused with a smaller font by text replacement. If the style no
    // longer contains exactly "font-size: 14px", the replacement does nothing and the title keeps
    // the shared size.
    cardlook::layOutCard(
        this, "SwitchModeWidget", Qt::Window, card_, titleLabel_, line_, closeBtn_,
        QString::fromLatin1(cardlook::kTitle)
            .replace(QStringLiteral("font-size: 14px"), QStringLiteral("font-size: 12px")),
        10);
    okBtn_->setObjectName(QStringLiteral("okBtn"));
    okBtn_->setGeometry(60, 130, 75, 23);
    okBtn_->setStyleSheet(QLatin1String(cardlook::kPrimaryButton));
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    // The message fills y 40 to 120, which leaves 9 pixels above the OK button at y 130.
    contentLabel_->setGeometry(0, 40, 230, 81);
    QFont small = contentLabel_->font();
    small.setPointSize(8);
    contentLabel_->setFont(small);
    contentLabel_->setAlignment(Qt::AlignCenter);
    contentLabel_->setWordWrap(true);
    // The message spans the card: keep it off the card's edges.
    contentLabel_->setContentsMargins(10, 0, 10, 0);

    // Without a hub there is no language signal, and the texts then change only through direct
    // calls of refreshLanguage.
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::signalLanguageChanged, this,
                &SwitchModeWidget::refreshLanguage);
    }
    connect(okBtn_, &QPushButton::clicked, this, &SwitchModeWidget::onOkBtnClicked);
    connect(closeBtn_, &QPushButton::clicked, this, &SwitchModeWidget::onCloseBtnClicked);
}

void SwitchModeWidget::centreOkButton() {
    // Integer division rounds down: a 230-pixel card and a 75-pixel button give x = 155 / 2 = 77.
    // Call this again after a change of the button's width.
    okBtn_->move((card_->width() - okBtn_->width()) / 2, 130);
}

void SwitchModeWidget::showModeMessage() {
    // The test is on the current mode but the text describes the other one: at mode 0 it warns
    // about the chat mode that OK would switch to.
    contentLabel_->setText(
        processSettings().audioSceneMode == 0
            ? teskarText("该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换")
            : teskarText("该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换"));
    centreOkButton();
    layOutForDirection(this);
}

void SwitchModeWidget::onOkBtnClicked() {
    // A reference, so the assignment below changes the process-wide value itself. Any value other
    // than 0 goes back to 0. Nothing is written to the settings file here.
    int& mode = processSettings().audioSceneMode;
    mode = mode == 0 ? 1 : 0;
    close();
}

void SwitchModeWidget::onCloseBtnClicked() {
    // The mode was not touched while the popup was open, so cancelling needs no undo here; the
    // signal lets listeners put back what they already show.
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->cancelSwitchModeSig();
    }
    close();
}

void SwitchModeWidget::refreshLanguage(int /*index*/) {
    // The caption is set before its width is measured, and centring follows the resize. A word 40
    // pixels wide gives 56 and so keeps the minimum of 75; one of 80 pixels gives 96.
    titleLabel_->setText(teskarText("提示"));
    setWindowTitle(titleLabel_->text());
    okBtn_->setText(teskarText("确认"));
    // As wide as its word, at least 75 pixels, centred.
    okBtn_->resize(
        std::max(75, QFontMetrics(okBtn_->font()).horizontalAdvance(okBtn_->text()) + 16),
        okBtn_->height());
    centreOkButton();
    showModeMessage();
}

void SwitchModeWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The mode can change while the popup is hidden, so a message kept from the last show could
    // describe the wrong direction.
    showModeMessage();
}

void SwitchModeWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Goes from the innermost child under the pointer up to the window, so a plain label inside a
    // marked container also blocks the drag. On a bare spot childAt returns null, the loop is
    // skipped and the drag starts.
    for (QWidget* w = childAt(event->position().toPoint()); w != nullptr && w != this;
         w = w->parentWidget()) {
        if (takesMouseItself(w)) {
            dragging_ = false;
            QWidget::mousePressEvent(event);
            return;
        }
    }
    dragging_ = true;
    // Measured from the frame's corner because move() places the frame too. With the pointer at
    // (500, 300) and the frame at (450, 280) the offset is (50, 20); a pointer at (510, 300) then
    // moves the window to (460, 280).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void SwitchModeWidget::mouseMoveEvent(QMouseEvent* event) {
    // Move events carry the held buttons in buttons(), while button() is empty for them. Testing
    // it stops the window from following the pointer when a release was not delivered here.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void SwitchModeWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
