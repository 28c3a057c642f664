/*
 * Lets the user choose between minimising and quitting, and turns the choice into a signal on the
 * hub. As a plain widget it has no accepted or rejected result, so the hub's signals are its only
 * outcome. Both ways out through the buttons first clear the shared mainPopupOpen() flag and then
 * close the window. The texts are set at construction, at each language change and at each show,
 * because one of them depends on the system tray.
 */
#include "ui/dialogs/exitWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>

#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/DirectionLayout.h"
#include "ui/kit/DropShadow.h"
#include "ui/kit/SwitchBgImgBtn.h"
#include "ui/kit/TeskarText.h"

namespace {

// The two close stops, 0.55 and 0.56, give the checked dot a sharp edge instead of a blur. Its
// radius is 0.55 x 0.45, about a quarter of the indicator's size, so roughly 3.5 pixels of 14. The
// 7-pixel border radius makes the 14-pixel square a circle.
const char kRadioStyle[] =
    "QRadioButton { font-size: 13px; color: #444444; spacing: 8px; }"
    "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 7px; "
    "border: 1px solid rgba(180,160,255,0.6); background: white; }"
    "QRadioButton::indicator:checked { border: 1px solid #8F7BFF; background: "
    "qradialgradient(cx:0.5, cy:0.5, radius:0.45, fx:0.5, fy:0.5, stop:0 #8F7BFF, "
    "stop:0.55 #8F7BFF, stop:0.56 #FFFFFF, stop:1 #FFFFFF); }";

}  // namespace

exitWidget::exitWidget(QWidget* parent)
    : QWidget(parent),
      card_(new QWidget(this)),
      titleLabel_(new QLabel(card_)),
      radioMinimize_(new QRadioButton(card_)),
      exitRadio_(new QRadioButton(card_)),
      cancelBtn_(new QPushButton(card_)),
      confirmBtn_(new QPushButton(card_)),
      closeBtn_(new SwitchBgImgBtn(card_)) {
    setObjectName(QStringLiteral("exitWidget"));
    resize(320, 210);
    card_->setObjectName(QStringLiteral("widget"));
    card_->setGeometry(10, 10, 300, 190);
    card_->setStyleSheet(QStringLiteral(
        "QWidget#widget { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F4F6FF, "
        "stop:0.45 #FFFFFF, stop:1 #FFFFFF); border: 1px solid rgba(170,150,255,0.28); "
        "border-radius: 5px; }"));
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setGeometry(20, 12, 260, 28);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setStyleSheet(
        QStringLiteral("font-size: 15px; font-weight: 600; color: #5E47E8; background: none;"));
    radioMinimize_->setObjectName(QStringLiteral("radioMinimize"));
    radioMinimize_->setGeometry(40, 58, 220, 24);
    exitRadio_->setObjectName(QStringLiteral("exitRadio"));
    exitRadio_->setGeometry(40, 90, 220, 24);
    for (QRadioButton* radio : {radioMinimize_, exitRadio_}) {
        radio->setStyleSheet(QLatin1String(kRadioStyle));
    }
    cancelBtn_->setObjectName(QStringLiteral("cancelBtn"));
    // Cancel spans 57..143 and confirm 157..243, so the 300-pixel card keeps 57 pixels free on
    // both sides and 14 in the middle.
    cancelBtn_->setGeometry(57, 140, 86, 30);
    cancelBtn_->setStyleSheet(QStringLiteral(
        "QPushButton { border-radius: 15px; background: #F2F4FF; border: 1px solid "
        "rgba(170,150,255,0.45); color: #777777; font-size: 12px; }"
        "QPushButton:hover { background: #E9ECFF; } QPushButton:pressed { background: #DDE2FF; }"));
    confirmBtn_->setObjectName(QStringLiteral("confirmBtn"));
    confirmBtn_->setGeometry(157, 140, 86, 30);
    confirmBtn_->setStyleSheet(QStringLiteral(
        "QPushButton { border-radius: 15px; border: none; color: white; font-size: 12px; "
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #B39BFF, stop:1 #6A4CFF); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #A58BFF, "
        "stop:1 #5E45E6); } QPushButton:pressed { background: #5E45E6; }"));
    closeBtn_->setObjectName(QStringLiteral("closeBtn"));
    closeBtn_->setGeometry(260, 16, 20, 20);

    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    applyDropShadow(card_, 15);
    // Radio buttons with the same parent exclude each other, and a click can't uncheck the checked
    // one. With one checked from the start, exactly one choice is set whenever confirm is clicked.
    exitRadio_->setChecked(true);
    connect(confirmBtn_, &QPushButton::clicked, this, &exitWidget::onConfirmBtn);
    connect(cancelBtn_, &QPushButton::clicked, this, &exitWidget::onCloseBtn);
    connect(closeBtn_, &QPushButton::clicked, this, &exitWidget::onCloseBtn);
    // Without a hub no language signal arrives, but showEvent still brings the texts up to date at
    // the next show.
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::signalLanguageChanged, this, &exitWidget::refreshLanguage);
    }
    setTexts();
}

void exitWidget::setTexts() {
    titleLabel_->setText(teskarText("提示"));
    setWindowTitle(titleLabel_->text());
    // Without a system tray a window sent there could not be brought back:
    // the choice then minimises to the task bar.
    radioMinimize_->setText(QSystemTrayIcon::isSystemTrayAvailable()
                                ? teskarText("最小化到系统托盘")
                                : teskarText("最小化"));
    exitRadio_->setText(teskarText("确认退出"));
    cancelBtn_->setText(teskarText("取消"));
    confirmBtn_->setText(teskarText("确认"));
    layOutForDirection(this);
}

void exitWidget::onConfirmBtn() {
    // mainPopupOpen() hands out the shared flag itself, so this assignment is seen by its other
    // users. This class clears it and doesn't set it; a new button that closes the window has to
    // clear it too.
    mainPopupOpen() = false;
    close();
    OzraIntermidate* hub = ozraHub();
    // The window is already closed at this point; without a hub the choice simply has no effect.
    if (hub == nullptr) {
        return;
    }
    // The two radio buttons exclude each other, so one click on confirm sends one of the two
    // signals, not both.
    if (exitRadio_->isChecked()) {
        emit hub->closeMainWindowSig();
    }
    if (radioMinimize_->isChecked()) {
        emit hub->showSysTraySig();
    }
}

void exitWidget::showEvent(QShowEvent* event) {
    // The tray may have come or gone with the desktop's panel.
    setTexts();
    QWidget::showEvent(event);
}

// Serves both cancel and the close button. The radio choice isn't rolled back: after picking
// minimise and cancelling, minimise is still checked when the window is shown again.
void exitWidget::onCloseBtn() {
    mainPopupOpen() = false;
    close();
}

void exitWidget::refreshLanguage(int /*index*/) {
    setTexts();
}

void exitWidget::mousePressEvent(QMouseEvent* event) {
    drag_.press(this, event);
}

void exitWidget::mouseReleaseEvent(QMouseEvent* /*event*/) {
    // Ending the drag on release matters here because the window object is reused between shows
    // and would otherwise keep the old drag state.
    drag_.release();
}

void exitWidget::mouseMoveEvent(QMouseEvent* event) {
    drag_.move(this, event);
}
