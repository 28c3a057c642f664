/*
 * Shows the QR login card and links it to the login client it owns. A picture from the client
 * lands in the QR label; the tick box only shows or hides a hint over that label and never reaches
 * the client. Link clicks from both text labels meet in one handler, which turns a short key into
 * a web address and opens it. Texts are set before the labels are measured and placed, at
 * construction and after each language change. Closing clears the shared popup flag and stops the
 * polls.
 */
#include "ui/account/qrcodewidget.h"

#include <QCheckBox>
#include <QDebug>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/DirectionLayout.h"
#include "ui/kit/DropShadow.h"
#include "ui/kit/SwitchBgImgBtn.h"
#include "ui/kit/TeskarText.h"
#include "ui/kit/TextFitting.h"

namespace {

// The object name is what the style sheet selectors in the constructor match, so a renamed label
// loses its styling.
QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(x, y, w, h);
    return label;
}

}  // namespace

// Members are initialised in the order the header declares them: card_ and qrFrame_ must stay
// ahead of the widgets that take them as parent.
qrcodewidget::qrcodewidget(QWidget* parent)
    : OzraBorderWidget(parent),
      card_(new QWidget(this)),
      titleLabel_(makeLabel(card_, "titleLabel", 0, 29, 280, 30)),
      qrFrame_(new QWidget(card_)),
      qrLabel_(makeLabel(qrFrame_, "qrLabel", 5, 5, 150, 150)),
      checkPolicyLable_(makeLabel(qrFrame_, "checkPolicyLable", 5, 70, 150, 24)),
      closeBtn_(new SwitchBgImgBtn(card_)),
      agreeCheckBox_(new QCheckBox(card_)),
      tipLabel_(makeLabel(card_, "tipLabel", 0, 240, 280, 35)),
      privacyTosLabel_(makeLabel(card_, "privacyTosLabel", 30, 280, 231, 35)) {
    setObjectName(QStringLiteral("qrcodewidget"));
    // The card is 20 pixels smaller each way and sits at (10, 10), which leaves a 10 pixel
    // transparent rim for the drop shadow.
    resize(300, 345);
    card_->setObjectName(QStringLiteral("cardWidget"));
    card_->setGeometry(10, 10, 280, 325);
    card_->setAttribute(Qt::WA_StyledBackground);
    qrFrame_->setObjectName(QStringLiteral("qrFrameWidget"));
    qrFrame_->setGeometry(60, 74, 160, 160);
    qrFrame_->setAttribute(Qt::WA_StyledBackground);
    qrLabel_->setScaledContents(true);
    qrLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setAlignment(Qt::AlignCenter);
    checkPolicyLable_->setAlignment(Qt::AlignCenter);
    closeBtn_->setObjectName(QStringLiteral("closeBtn"));
    closeBtn_->setGeometry(254, 4, 20, 20);
    closeBtn_->setStyleSheet(QStringLiteral("border:none;"));
    agreeCheckBox_->setObjectName(QStringLiteral("agreeCheckBox"));
    agreeCheckBox_->setGeometry(10, 290, 15, 15);
    // Ticked before the signal is connected below, so the slot does not run; the hint is hidden
    // explicitly at the end instead.
    agreeCheckBox_->setChecked(true);
    for (QLabel* label : {tipLabel_, privacyTosLabel_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // With external links on, QLabel would open the href itself and not emit linkActivated.
        // The hrefs here are bare keys, not addresses, so they must go through onLinkActivated.
        label->setOpenExternalLinks(false);
    }
    setStyleSheet(QStringLiteral(
        "QWidget#cardWidget { border-radius: 5px; border: 1px solid rgba(210, 205, 240, 0.8); "
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #EEF1FF, stop:0.35 #FFFFFF, "
        "stop:1 #FFFFFF); }"
        "QLabel#titleLabel { color: #5B4BDB; font-size: 14px; font-weight: 600; "
        "background: transparent; }"
        "QWidget#qrFrameWidget { border-radius: 12px; border: 1px solid #ECE4FF; "
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F5F0FF, stop:1 #FFFFFF); }"
        "QLabel#qrLabel { background: #FFFFFF; border-radius: 10px; border: none; }"
        "QLabel#checkPolicyLable { font-size: 10pt; background: #FFFFFF; border: none; }"
        "QLabel#tipLabel, QLabel#privacyTosLabel { font-size: 8pt; background: transparent; }"
        "QCheckBox#agreeCheckBox { font-size: 8pt; }"));

    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    applyDropShadow(card_, 10);

    connect(closeBtn_, &QPushButton::clicked, this, &qrcodewidget::onCloseBtn);
    connect(privacyTosLabel_, &QLabel::linkActivated, this, &qrcodewidget::onLinkActivated);
    connect(tipLabel_, &QLabel::linkActivated, this, &qrcodewidget::onLinkActivated);
    connect(agreeCheckBox_, &QCheckBox::stateChanged, this, &qrcodewidget::onPolicyStatusChanged);
    connect(&loginManager_, &QRCodeLoginManager::qrCodeReceived, this,
            &qrcodewidget::displayQRCode);
    // Without a hub the page still works, but keeps the language it was built with.
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::signalLanguageChanged, this, &qrcodewidget::refreshLanguage);
    }
    checkPolicyLable_->hide();
    refreshLanguage();
}

qrcodewidget::~qrcodewidget() = default;

void qrcodewidget::applyTexts() {
    setWindowTitle(teskarText("扫码登录"));
    titleLabel_->setText(teskarText("扫码登录"));
    checkPolicyLable_->setText(teskarText("请先勾选同意协议"));
    // The href values are keys that linkTarget compares literally; a translated text must keep
    // them unchanged or its link opens nothing.
    tipLabel_->setText(teskarText("请用<a href=\"appdown\">Morvane</a> 扫描二维码登录"));
    privacyTosLabel_->setText(
        teskarText("同意 <a href=\"privacy\">隐私政策</a> 和 <a href=\"terms\">服务协议</a>"));
    closeBtn_->setToolTip(teskarText("关闭"));
}

// Places the bottom rows from the labels' fitted sizes, so the fitting has to come first. The tip
// starts at y 245 and the agreement row 10 pixels below its end.
void qrcodewidget::refreshLanguage() {
    applyTexts();
    fitLabelToText(privacyTosLabel_, 260, 52, true);
    fitLabelToText(tipLabel_, 280, 35, true);
    const int cardWidth = card_->width();
    tipLabel_->move((cardWidth - tipLabel_->width()) / 2, 245);
    // Box and label are centred as one row: 15 pixels of box plus a 3 pixel gap make the 18. A
    // label 231 wide gives (280 - 231 - 18) / 2 = 15, so the box stands at x 15 and the label at
    // 33.
    const int boxX = (cardWidth - privacyTosLabel_->width() - 18) / 2;
    // Centres the box on the label's height: with both labels 35 high, the box is at y 35 + 10 +
    // 255 = 300 and the label at 290.
    agreeCheckBox_->move(boxX, tipLabel_->height() + (privacyTosLabel_->height() - 15) / 2 + 255);
    privacyTosLabel_->move(boxX + 18, tipLabel_->height() + 255);
    layOutForDirection(this);
}

void qrcodewidget::displayQRCode(const QByteArray& picture) {
    const QImage image = QImage::fromData(picture);
    if (image.isNull()) {
        // Drops the previous code too, so an outdated one is not left on show for scanning.
        qrLabel_->clear();
        return;
    }
    qrLabel_->setPixmap(QPixmap::fromImage(image));
}

void qrcodewidget::onPolicyStatusChanged(int state) {
    if (state == Qt::Checked) {
        checkPolicyLable_->hide();
    } else {
        // Any state other than fully ticked counts as not agreed. The hint shares qrFrame_ with
        // the code, and raising it keeps it on top.
        checkPolicyLable_->show();
        checkPolicyLable_->raise();
    }
}

QUrl qrcodewidget::linkTarget(const QString& link) const {
    if (siteUrl_.isEmpty()) {
        return {};
    }
    // The download page has one address for all languages, so it is settled before the language is
    // looked up.
    if (link == QLatin1String("appdown")) {
        return QUrl(siteUrl_ + QStringLiteral("/download"));
    }
    if (link != QLatin1String("privacy") && link != QLatin1String("terms")) {
        return {};
    }
    const QString language = webLanguageCode();
    // English pages sit directly under the site, others under their language code: "privacy"
    // becomes /privacy for "en" and /fr/privacy for a code of "fr".
    return QUrl(language == QLatin1String("en")
                    ? siteUrl_ + QLatin1Char('/') + link
                    : siteUrl_ + QLatin1Char('/') + language + QLatin1Char('/') + link);
}

void qrcodewidget::onLinkActivated(const QString& link) {
    const QUrl target = linkTarget(link);
    if (target.isEmpty()) {
        qInfo().noquote() << "[ui/account] no web page for the link" << link;
        return;
    }
    if (openUrl_) {
        openUrl_(target);
    } else {
        QDesktopServices::openUrl(target);
    }
}

void qrcodewidget::onCloseBtn() {
    // mainPopupOpen() hands out a reference to state shared outside this page; close() alone would
    // leave it set.
    mainPopupOpen() = false;
    loginManager_.stopPolling();
    close();
}
