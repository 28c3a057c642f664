/*
 * Shows the program's version with a button that asks for an update check. The click only starts
 * the check; its answer comes back through signals of check_. When the program is up to date, a
 * notice takes the version's place for a while; when a download is ready, the signal is passed
 * straight on for the owner to act on. Nothing is downloaded here.
 */
#include "ui/account/updatewidget.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "shell/BuildConstants.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/DropShadow.h"
#include "ui/kit/ScaledLabel.h"
#include "ui/kit/SwitchBgImgBtn.h"
#include "ui/kit/TeskarText.h"

namespace {

// Centres the text for each label, and sets the object name by which the card's style sheet finds
// it.
QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(x, y, w, h);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

// card_ and logoFrame_ serve as parents for later members, so the header must declare them first.
// The version and up-to-date labels overlap at y 174, both centred on x 110; only one of them is
// meant to be visible at a time.
updatewidget::updatewidget(QWidget* parent)
    : OzraBorderWidget(parent),
      logo_(QStringLiteral(":/images/update/morvaneLogo.jpg")),
      card_(new QWidget(this)),
      logoFrame_(new QWidget(card_)),
      logoLabel_(new ScaledLabel(logoFrame_)),
      titleLabel_(makeLabel(card_, "titleLabel", 10, 140, 200, 22)),
      versionLabel_(makeLabel(card_, "versionLabel", 10, 174, 200, 16)),
      upToDateLabel_(makeLabel(card_, "label", 75, 174, 70, 16)),
      updateBtn_(new QPushButton(card_)),
      closeBtn_(new SwitchBgImgBtn(card_)) {
    setObjectName(QStringLiteral("updatewidget"));
    resize(240, 290);
    card_->setObjectName(QStringLiteral("widget"));
    card_->setGeometry(10, 10, 220, 270);
    card_->setAttribute(Qt::WA_StyledBackground);
    logoFrame_->setObjectName(QStringLiteral("widget_2"));
    logoFrame_->setGeometry(65, 40, 90, 90);
    logoFrame_->setAttribute(Qt::WA_StyledBackground);
    logoLabel_->setObjectName(QStringLiteral("logoLabel"));
    logoLabel_->setGeometry(5, 5, 80, 80);
    logoLabel_->setStyleSheet(QStringLiteral("border:none;"));
    updateBtn_->setObjectName(QStringLiteral("updateBtn"));
    updateBtn_->setGeometry(30, 209, 160, 38);
    updateBtn_->setCursor(Qt::PointingHandCursor);
    closeBtn_->setObjectName(QStringLiteral("closeBtn"));
    closeBtn_->setGeometry(190, 10, 20, 20);
    closeBtn_->setStyleSheet(QStringLiteral("border:none;"));
    // The button's 19 pixel radius is half its height of 38, which gives it round ends; a change
    // to one needs the other.
    card_->setStyleSheet(QStringLiteral(
        "QWidget#widget { border-radius: 5px; background: qlineargradient(x1:0, y1:0, x2:0, "
        "y2:1, stop:0 #EEF1FF, stop:0.35 #FFFFFF, stop:1 #FFFFFF); }"
        "QWidget#widget_2 { border: 1px solid rgba(180,160,255,0.25); background: transparent; }"
        "QLabel#titleLabel { color: #7558FF; font-size: 15px; font-weight: 600; "
        "letter-spacing: 1px; background: transparent; }"
        "QLabel#versionLabel { color: #999999; font-size: 11px; background: transparent; }"
        "QLabel#label { color: #8A7AFF; font-size: 11px; background: transparent; }"
        "QPushButton#updateBtn { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 #FFFFFF, stop:1 #F3F1FF); border: 1px solid rgba(117, 88, 255, 80%); "
        "border-radius: 19px; color: #7558FF; font-size: 13px; font-weight: 500; }"
        "QPushButton#updateBtn:hover { background: #7558FF; color: #FFFFFF; }"
        "QPushButton#updateBtn:pressed { background: #5E44E6; color: #FFFFFF; }"));

    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    applyDropShadow(card_, 15);
    logoLabel_->pixmap = logo_;
    // The version is what shows at first; showUpToDate swaps the two labels.
    upToDateLabel_->hide();

    connect(closeBtn_, &QPushButton::clicked, this, &updatewidget::onCloseBtn);
    connect(updateBtn_, &QPushButton::clicked, this, &updatewidget::onCheckUdt);
    connect(&check_, &ManualUpdateCheck::upToDate, this, &updatewidget::showUpToDate);
    // Connected signal to signal, with no slot of this widget in between.
    connect(&check_, &ManualUpdateCheck::downloadReady, this,
            &updatewidget::checkUdtStartDownloadingSig);
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::signalLanguageChanged, this, &updatewidget::refreshLanguage);
    }
    applyTexts();
}

updatewidget::~updatewidget() = default;

void updatewidget::applyTexts() {
    // The text is set first because the width below is measured from it.
    updateBtn_->setText(teskarText("检查更新"));
    // As wide as its words (160 pixels at least), centred on the card.
    const int buttonWidth = std::min(
        std::max(160, QFontMetrics(updateBtn_->font()).horizontalAdvance(updateBtn_->text()) + 24),
        card_->width() - 8);
    // 24 pixels are added to the text's width, and the result is kept between 160 and the card's
    // 220 less 8. A text 100 wide gives 124, raised to 160 at x 30; one 200 wide gives 224, cut to
    // 212 at x 4.
    updateBtn_->setGeometry((card_->width() - buttonWidth) / 2, updateBtn_->y(), buttonWidth,
                            updateBtn_->height());
    upToDateLabel_->setText(teskarText("已是最新版"));
    titleLabel_->setText(teskarText("Morvane"));
    setWindowTitle(titleLabel_->text());
    versionLabel_->setText(QString::fromLatin1(shell::kProgramVersion));
    closeBtn_->setToolTip(teskarText("关闭"));
}

// Touches texts and the button's width only, so an up-to-date notice on show stays until its timer
// ends.
void updatewidget::refreshLanguage() {
    applyTexts();
}

void updatewidget::onCheckUdt() {
    check_.check();
}

void updatewidget::showUpToDate() {
    upToDateLabel_->show();
    versionLabel_->hide();
    // Passing this as context drops the pending call if the widget is destroyed first, so the
    // lambda does not reach deleted labels.
    QTimer::singleShot(kUpToDateShownMs, this, [this] {
        upToDateLabel_->hide();
        versionLabel_->show();
    });
}

void updatewidget::onCloseBtn() {
    // Clears the popup flag shared with code outside this widget, which close() does not do. The
    // check is not told about the closing.
    mainPopupOpen() = false;
    close();
}
