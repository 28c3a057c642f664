/*
 * Suggests signing in and, on confirm, passes the request to the hub, which the rest of the
 * program listens to. The constructor builds fixed geometry once, while setTexts holds everything
 * that depends on the language and runs again at each language change. The dialog opens no sign-in
 * window itself; it closes first and then emits the hub's signal. Without a hub it still works as
 * a plain accept or reject question.
 */
#include "ui/dialogs/ZivaVuvoDialog.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "shell/hub/OzraIntermidate.h"
#include "ui/dialogs/CardLook.h"
#include "ui/kit/DirectionLayout.h"
#include "ui/kit/DropShadow.h"
#include "ui/kit/SwitchBgImgBtn.h"
#include "ui/kit/TeskarText.h"
#include "ui/kit/TextFitting.h"

ZivaVuvoDialog::ZivaVuvoDialog(QWidget* parent)
    : QDialog(parent),
      card_(new QWidget(this)),
      panel_(new QWidget(card_)),
      header_(new QWidget(panel_)),
      titleLabel_(new QLabel(panel_)),
      contentLabel_(new QLabel(panel_)),
      cancelBtn_(new QPushButton(panel_)),
      confirmBtn_(new QPushButton(panel_)),
      closeBtn_(new SwitchBgImgBtn(header_)) {
    setObjectName(QStringLiteral("ZivaVuvoDialog"));
    resize(360, 245);
    card_->setObjectName(QStringLiteral("widget"));
    // The card leaves 10 pixels to the window edge on every side. The white panel lies inside it,
    // another 10 pixels in at the left, right and bottom and 23 at the top.
    card_->setGeometry(10, 10, 340, 225);
    panel_->setObjectName(QStringLiteral("panelWidget"));
    panel_->setGeometry(10, 23, 320, 192);
    panel_->setStyleSheet(
        QStringLiteral("QWidget#panelWidget { background: white; border-radius: 5px; }"));
    header_->setObjectName(QStringLiteral("headerWidget"));
    header_->setGeometry(0, 0, 320, 92);
    header_->setStyleSheet(QStringLiteral(
        "QWidget#headerWidget { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 "
        "#F4F6FF, stop:0.45 #FFFFFF, stop:1 #FFFFFF); border-top-left-radius: 16px; "
        "border-top-right-radius: 16px; }"));
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setGeometry(0, 45, 320, 32);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setStyleSheet(
        QStringLiteral("color: #333333; font-size: 16px; font-weight: 600; background: none;"));
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    contentLabel_->setGeometry(24, 78, 272, 56);  // three lines of a tall script
    contentLabel_->setAlignment(Qt::AlignCenter);
    contentLabel_->setWordWrap(true);
    contentLabel_->setStyleSheet(
        QStringLiteral("color: #666666; font-size: 14px; line-height: 20px; background: none;"));
    cancelBtn_->setObjectName(QStringLiteral("cancelBtn"));
    // The buttons are placed symmetrically: 33 pixels at the left, 33..143 and 177..287 for the
    // buttons with 34 between them, and 33 at the right of the 320-pixel panel. The 18-pixel
    // radius is half the height, which gives round ends.
    cancelBtn_->setGeometry(33, 138, 110, 36);
    cancelBtn_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #F2F2F2; color: #666666; border-radius: 18px; font-size: "
        "15px; border: none; } QPushButton:hover { background: #E6E6E6; } QPushButton:pressed "
        "{ background: #D6D6D6; }"));
    confirmBtn_->setObjectName(QStringLiteral("confirmBtn"));
    confirmBtn_->setGeometry(177, 138, 110, 36);
    confirmBtn_->setStyleSheet(QStringLiteral(
        "QPushButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #B39BFF, "
        "stop:1 #6A4CFF); color: white; border-radius: 18px; font-size: 15px; border: none; }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #A58BFF, "
        "stop:1 #5E45E6); } QPushButton:pressed { background: #5E45E6; }"));
    closeBtn_->setObjectName(QStringLiteral("pushButton"));
    closeBtn_->setGeometry(290, 10, 20, 20);

    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    applyDropShadow(card_, 15);
    // The header covers y 0..92 of the panel, while the title and the top of the message lie over
    // that area. It must stay at the bottom of the stack or its gradient would hide them.
    header_->lower();
    connect(cancelBtn_, &QPushButton::clicked, this, &ZivaVuvoDialog::onCancelClick);
    connect(closeBtn_, &QPushButton::clicked, this, &ZivaVuvoDialog::onCancelClick);
    connect(confirmBtn_, &QPushButton::clicked, this, &ZivaVuvoDialog::onLoginClick);
    // With this dialog as the receiver, Qt drops the connection when the dialog is destroyed, so a
    // later language change can't reach a deleted object.
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::signalLanguageChanged, this,
                &ZivaVuvoDialog::refreshLanguage);
    }
    setTexts();
}

// Translations are looked up at the moment of the call, so a widget keeps its old language until
// this runs again. The content text has to be set before its font is fitted to it.
void ZivaVuvoDialog::setTexts() {
    titleLabel_->setText(teskarText("您还未登录"));
    setWindowTitle(titleLabel_->text());
    contentLabel_->setText(teskarText("登录后即可使用Morvane所有功能"));
    shrinkFontToFit(contentLabel_, 10);
    cancelBtn_->setText(teskarText("取消"));
    confirmBtn_->setText(teskarText("确认"));
    layOutForDirection(this);
}

void ZivaVuvoDialog::onLoginClick() {
    // Accepting first hides the modal dialog, so the window that answers the signal isn't blocked
    // by it. No member is used after this call.
    accept();
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->showQrcodeSig();
    }
}

void ZivaVuvoDialog::onCancelClick() {
    reject();
}

void ZivaVuvoDialog::refreshLanguage(int /*index*/) {
    setTexts();
}

void ZivaVuvoDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Labels and plain widgets pass their presses up to the dialog, so it can be dragged by
        // them, while the buttons keep theirs. Global coordinates make the offset independent of
        // the child that was hit.
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
    }
}

void ZivaVuvoDialog::mouseMoveEvent(QMouseEvent* event) {
    // There is no drag flag here: any move with the left button held uses the offset of the last
    // left press.
    if (event->buttons() & Qt::LeftButton) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
    }
}
