#include "ui/dialogs/testNotification.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "shell/hub/OzraIntermidate.h"
#include "ui/dialogs/NoticeTexts.h"
#include "ui/kit/DirectionLayout.h"
#include "ui/kit/DropShadow.h"
#include "ui/kit/SwitchBgImgBtn.h"
#include "ui/kit/TeskarText.h"
#include "ui/kit/TextFitting.h"

namespace {
constexpr int kCardWidth = 230;
constexpr int kMessageBoxWidth = 200;
constexpr int kMessageBoxHeight = 80;
}  // namespace

testNotification::testNotification(QWidget* parent)
    : QDialog(parent),
      card_(new QWidget(this)),
      titleLabel_(new QLabel(card_)),
      closeBtn_(new SwitchBgImgBtn(card_)),
      contentLabel_(new QLabel(card_)),
      line_(new QFrame(card_)),
      okBtn_(new QPushButton(card_)) {
    cardlook::layOutCard(this, "testNotification", Qt::Dialog, card_, titleLabel_, line_, closeBtn_,
                         QLatin1String(cardlook::kTitle), 10);
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    contentLabel_->setGeometry(30, 60, 161, 51);
    contentLabel_->setMaximumSize(kMessageBoxWidth, kMessageBoxHeight);
    contentLabel_->setAlignment(Qt::AlignCenter);
    contentLabel_->setWordWrap(true);
    contentLabel_->setStyleSheet(QStringLiteral("color: #636363; font-size: 12px;"));
    okBtn_->setObjectName(QStringLiteral("okBtn"));
    okBtn_->setGeometry(70, 130, 75, 23);
    okBtn_->setStyleSheet(QLatin1String(cardlook::kPrimaryButton));

    okBtn_->setCursor(Qt::PointingHandCursor);
    connect(closeBtn_, &QPushButton::clicked, this, &QDialog::close);
    connect(okBtn_, &QPushButton::clicked, this, &testNotification::onOkBtnClicked);
}

void testNotification::setMsgCode(int code) {
    setWindowTitle(QCoreApplication::translate("testNotification", "Dialog"));
    titleLabel_->setText(teskarText("提示"));
    okBtn_->setText(teskarText("知道了"));
    msgCode_ = code;
    const char* source = noticeSourceText(code);
    contentLabel_->setText(source != nullptr ? teskarText(source) : QString());
    fitLabelToText(contentLabel_, kMessageBoxWidth, kMessageBoxHeight, false);
    fitWidgetWidthToText(okBtn_, 20);
    contentLabel_->move((kCardWidth - contentLabel_->width()) / 2,
                        (kMessageBoxHeight - contentLabel_->height()) / 2 + 40);
    okBtn_->move((kCardWidth - okBtn_->width()) / 2, 120);
    layOutForDirection(this);
}

QString testNotification::messageText() const {
    return contentLabel_->text();
}

void testNotification::onOkBtnClicked() {
    const int code = msgCode_;
    accept();
    if (code == kMsgNotSignedIn) {
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->showQrcodeSig();
        }
    }
}

void testNotification::mousePressEvent(QMouseEvent* event) {
    drag_.press(this, event);
}

void testNotification::mouseReleaseEvent(QMouseEvent* /*event*/) {
    drag_.release();
}

void testNotification::mouseMoveEvent(QMouseEvent* event) {
    drag_.move(this, event);
}
