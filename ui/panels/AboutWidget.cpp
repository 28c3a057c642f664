/*
 * Builds the about window at fixed coordinates and fills it in separate steps. The constructor
 * creates the widgets, connects them and ends with setTexts, which a language change runs again
 * through refreshLanguage. The site address and the QR picture come later: the address is only
 * stored and is read when the link is clicked, while onUpdateMobileAppQrCode reads the picture's
 * path from supportContact() each time it is called.
 */
#include "ui/panels/AboutWidget.h"

#include <algorithm>

#include <QDebug>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QUrl>

#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/DirectionLayout.h"
#include "ui/kit/DropShadow.h"
#include "ui/kit/SwitchBgImgBtn.h"
#include "ui/kit/TeskarText.h"

AboutWidget::AboutWidget(QWidget* parent)
    : OzraBorderWidget(parent),
      card_(new QWidget(this)),
      qrFrame_(new QWidget(card_)),
      qrLabel_(new QLabel(qrFrame_)),
      scanLabel_(new QLabel(card_)),
      downloadLink_(new ClickableLabel(card_)),
      noticeLabel_(new QLabel(card_)),
      closeBtn_(new SwitchBgImgBtn(card_)) {
    setObjectName(QStringLiteral("AboutWidget"));
    resize(240, 290);
    card_->setObjectName(QStringLiteral("widget"));
    // The 220 x 270 card leaves 10 pixels free on each side of the 240 x 290 window; the
    // translucent background lets the shadow show there.
    card_->setGeometry(10, 10, 220, 270);
    card_->setStyleSheet(QStringLiteral(
        "QWidget#widget { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #EEF1FF, "
        "stop:0.35 #FFFFFF, stop:1 #FFFFFF); border-radius: 5px; }"));
    qrFrame_->setObjectName(QStringLiteral("widget_2"));
    qrFrame_->setGeometry(50, 35, 120, 120);
    qrFrame_->setAttribute(Qt::WA_StyledBackground);
    qrFrame_->setStyleSheet(
        QStringLiteral("QWidget#widget_2 { border: 1px dashed rgb(128,128,128); }"));
    qrFrame_->setCursor(Qt::PointingHandCursor);
    qrLabel_->setObjectName(QStringLiteral("label"));
    qrLabel_->setGeometry(5, 5, 110, 110);
    qrLabel_->setStyleSheet(QStringLiteral("border: none;"));
    qrLabel_->setScaledContents(true);
    scanLabel_->setObjectName(QStringLiteral("label_2"));
    scanLabel_->setGeometry(0, 185, 220, 20);
    scanLabel_->setAlignment(Qt::AlignCenter);
    downloadLink_->setObjectName(QStringLiteral("label_4"));
    downloadLink_->setGeometry(0, 215, 220, 15);
    downloadLink_->setAlignment(Qt::AlignCenter);
    downloadLink_->setCursor(Qt::PointingHandCursor);
    downloadLink_->setStyleSheet(
        QStringLiteral("QLabel { color: rgb(0,120,215); background: transparent; border: none; }"
                       "QLabel:hover { color: rgb(30,144,255); }"));
    downloadLink_->setTextFormat(Qt::RichText);
    downloadLink_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The label must not open links by itself; the click goes to onDownloadFromOffiWeb, which
    // builds the address from siteUrl_.
    downloadLink_->setOpenExternalLinks(false);
    noticeLabel_->setObjectName(QStringLiteral("label_3"));
    noticeLabel_->setGeometry(0, 240, 220, 20);
    noticeLabel_->setAlignment(Qt::AlignCenter);
    QFont noticeFont = noticeLabel_->font();
    noticeFont.setPointSize(7);
    noticeLabel_->setFont(noticeFont);
    noticeLabel_->setStyleSheet(QStringLiteral("color: #999999;"));
    closeBtn_->setObjectName(QStringLiteral("closeBtn"));
    closeBtn_->setGeometry(190, 10, 20, 20);

    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    applyDropShadow(card_, 15);
    connect(closeBtn_, &QPushButton::clicked, this, &AboutWidget::onCloseBtn);
    connect(downloadLink_, &ClickableLabel::clicked, this, &AboutWidget::onDownloadFromOffiWeb);
    // Without a hub the window still works but keeps the language it was built in.
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::signalLanguageChanged, this, &AboutWidget::refreshLanguage);
    }
    setTexts();
}

void AboutWidget::setOfficialSiteUrl(const QString& siteUrl) {
    siteUrl_ = siteUrl;
}

// The empty result is what onDownloadFromOffiWeb tests, so a missing site address never turns into
// a bare "/download".
QString AboutWidget::downloadPageUrl() const {
    return siteUrl_.isEmpty() ? QString() : siteUrl_ + QStringLiteral("/download");
}

// Sets the texts and then recomputes the geometry that depends on their length, so it can run
// again after each language change. The widgets must exist already.
void AboutWidget::setTexts() {
    // Named as the menu row that opens it.
    setWindowTitle(teskarText("手机端下载"));
    qrFrame_->setToolTip(teskarText("请使用手机扫码下载Morvane APP"));
    scanLabel_->setText(teskarText("手机扫码下载客户端"));
    downloadLink_->setText(teskarText("官网下载"));
    noticeLabel_->setText(teskarText("Copyright © Orvanta\n保留所有权利"));
    // Two lines under the download link, as tall as the language's script
    // needs, ending above the card's lower edge.
    const int lines = static_cast<int>(noticeLabel_->text().count(QLatin1Char('\n'))) + 1;
    // With two lines of 12 pixels the height is 2 * 12 + 4 = 28 and the top 268 - 28 = 240. At the
    // limit of 40 the top is 228, so the bottom edge stays at 268, inside the 270-pixel card.
    const int height = std::min(lines * QFontMetrics(noticeLabel_->font()).lineSpacing() + 4, 40);
    noticeLabel_->setGeometry(0, std::max(228, 268 - height), 220, height);
    // The scan caption on two lines when one does not hold it.
    const bool wrapScan =
        QFontMetrics(scanLabel_->font()).horizontalAdvance(scanLabel_->text()) > 218;
    scanLabel_->setWordWrap(wrapScan);
    // Two lines take y 179 to 215, ending where the download link starts; one line takes 185 to
    // 205. Both cases are set, so a shorter language undoes the wrapping of a longer one.
    scanLabel_->setGeometry(0, wrapScan ? 179 : 185, 220, wrapScan ? 36 : 20);
    closeBtn_->setToolTip(teskarText("关闭"));
    // Runs last because the setGeometry calls above have just put back fixed left-to-right
    // positions.
    layOutForDirection(this);
}

void AboutWidget::onCloseBtn() {
    // The flag is shared with code outside this window, so it is cleared before the window closes.
    mainPopupOpen() = false;
    close();
}

void AboutWidget::onDownloadFromOffiWeb() {
    const QString address = downloadPageUrl();
    if (address.isEmpty()) {
        qInfo().noquote() << "[ui/about] no web site address is configured: no download page";
        return;
    }
    QDesktopServices::openUrl(QUrl(address));
}

// An empty path leaves the present picture in place, so the slot may be called before the picture
// is there.
void AboutWidget::onUpdateMobileAppQrCode() {
    const QString& path = supportContact().appDownloadQrImagePath;
    if (path.isEmpty()) {
        return;
    }
    const QPixmap picture(path);
    qrLabel_->setPixmap(picture);
    qrLabel_->setPixmap(picture.scaled(110, 110, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The constructor turned scaled contents on, which would stretch the picture over the whole
    // label. It is off here so that the proportions survive: a 300 x 200 picture becomes 110 x 73
    // and is centred.
    qrLabel_->setScaledContents(false);
    qrLabel_->setAlignment(Qt::AlignCenter);
}

void AboutWidget::refreshLanguage(int /*index*/) {
    setTexts();
}
