/*
 * Asks the user to confirm closing the cast or the playback window and reports the answer as the
 * dialog's accepted or rejected result. The constructor builds and styles the parts but sets no
 * text, so updateConfirmText has to run before the dialog is shown. That method picks the
 * question, then fits and places the label and buttons around it.
 */
#include "ui/dialogs/TestDialog.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "receivers/castsource/CastSession.h"
#include "ui/kit/DirectionLayout.h"
#include "ui/kit/DropShadow.h"
#include "ui/kit/SwitchBgImgBtn.h"
#include "ui/kit/TeskarText.h"
#include "ui/kit/TextFitting.h"

namespace {
// Must equal the card width that layOutCard sets, because the centring below is computed from it.
constexpr int kCardWidth = 230;
}  // namespace

// Members are initialised in declaration order, so card_ has to stay declared first: the other
// widgets take it as their parent.
TestDialog::TestDialog(QWidget* parent)
    : QDialog(parent),
      card_(new QWidget(this)),
      contentLabel_(new QLabel(card_)),
      line_(new QFrame(card_)),
      cancelBtn_(new QPushButton(card_)),
      confirmBtn_(new QPushButton(card_)),
      titleLabel_(new QLabel(card_)),
      closeBtn_(new SwitchBgImgBtn(card_)) {
    cardlook::layOutCard(this, "TestDialog", Qt::Dialog, card_, titleLabel_, line_, closeBtn_,
                         QLatin1String(cardlook::kTitle), 10);
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    contentLabel_->setGeometry(20, 50, 150, 60);
    contentLabel_->setMaximumSize(200, 80);
    contentLabel_->setAlignment(Qt::AlignCenter);
    contentLabel_->setWordWrap(true);
    contentLabel_->setStyleSheet(QStringLiteral("color: #636363; font-size: 12px;"));
    cancelBtn_->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn_->setGeometry(20, 125, 51, 28);
    cancelBtn_->setStyleSheet(QLatin1String(cardlook::kSecondaryButton));
    confirmBtn_->setObjectName(QStringLiteral("confirmBtn"));
    confirmBtn_->setGeometry(120, 125, 51, 28);
    confirmBtn_->setStyleSheet(QLatin1String(cardlook::kPrimaryButton));

    for (QPushButton* button : {cancelBtn_, confirmBtn_}) {
        button->setCursor(Qt::PointingHandCursor);
    }
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
    connect(closeBtn_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmBtn_, &QPushButton::clicked, this, &QDialog::accept);
}

void TestDialog::updateConfirmText() {
    titleLabel_->setText(teskarText("提示"));
    setWindowTitle(titleLabel_->text());
    confirmBtn_->setText(teskarText("确认"));
    cancelBtn_->setText(teskarText("取消"));
    // The source is read once per call; if it changes while the dialog is open, the question stays
    // as it is until the next call.
    const bool localMedia =
        receivers::currentCastSource.load() == receivers::CastSourceKind::LocalMedia;
    contentLabel_->setText(localMedia ? teskarText("确定关闭播放窗口？")
                                      : teskarText("确定关闭投屏？"));
    fitLabelToText(contentLabel_, 200, 80, false);
    fitWidgetWidthToText(confirmBtn_, 40);
    fitWidgetWidthToText(cancelBtn_, 40);
    // Each button was fitted to its own text, so the wider one sets the width for both.
    const int buttonWidth = std::max(confirmBtn_->width(), cancelBtn_->width());
    // Centres the question in the 80-pixel band from y 40 down to the buttons at y 120. A label of
    // 120 x 32 lands at (55, 64).
    contentLabel_->move((kCardWidth - contentLabel_->width()) / 2,
                        (80 - contentLabel_->height()) / 2 + 40);
    // For buttons 50 wide the gap is 130 / 3 = 43: cancel starts at 43, confirm at 136, and 44
    // pixels stay free on the right. Above a width of 115 the gap would turn negative.
    const int gap = (kCardWidth - 2 * buttonWidth) / 3;
    cancelBtn_->setGeometry(gap, 120, buttonWidth, 25);
    confirmBtn_->setGeometry(buttonWidth + 2 * gap, 120, buttonWidth, 25);
    layOutForDirection(this);
}

QString TestDialog::questionText() const {
    return contentLabel_->text();
}

void TestDialog::mousePressEvent(QMouseEvent* event) {
    drag_.press(this, event);
}

void TestDialog::mouseReleaseEvent(QMouseEvent* /*event*/) {
    drag_.release();
}

void TestDialog::mouseMoveEvent(QMouseEvent* event) {
    drag_.move(this, event);
}
