/*
 * Runs the start page on widgets that MainForm has already built. setUp wires clicks to signals or
 * to the connect-type switch, loads pictures, creates the two text timers and starts the Wi-Fi
 * watch, so it comes before the animations can run. refreshLanguage writes the texts, then
 * measures them to place the elements that depend on their lengths, and can be repeated for a new
 * language. Network answers arrive through showWifiName, which stores them so that showNetworkRows
 * can rewrite the rows later without a new answer.
 */
#include "shell/mainwindow/MainPage.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHostInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include "platform/net/WifiNameWatch.h"
#include "shell/BuildConstants.h"
#include "shell/casts/CastReceiverControl.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/TextLayout.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/ClickableWidget.h"
#include "ui/kit/DirectionLayout.h"
#include "ui/kit/HoverLabel.h"
#include "ui/kit/HoverWidget.h"
#include "ui/kit/ResourcePicture.h"
#include "ui/kit/TextFitting.h"
#include "ui/kit/roundbutton.h"

namespace shell {
namespace {

// The Chinese source text is the lookup key, so changing a literal detaches it from its
// translation. Without a matching translation the source text itself comes back.
QString tr8(const char* text) {
    return QCoreApplication::translate("TeskarTextDef", text);
}

// A picture of the resources into a label: scaled (smoothly) when a size is
// given, centred.
void showPicture(QLabel* label, const QString& path, QSize size = {},
                 Qt::AspectRatioMode mode = Qt::KeepAspectRatio) {
    QPixmap picture = resourcePicture(path);
    // The default QSize is invalid and leaves the picture at its own size. A picture that failed
    // to load is not scaled either; the label then gets an empty pixmap.
    if (size.isValid() && !picture.isNull()) {
        picture = picture.scaled(size, mode, Qt::SmoothTransformation);
    }
    label->setPixmap(picture);
    label->setAlignment(Qt::AlignCenter);
}

// A zero offset spreads the blur evenly on all four sides. The widget takes ownership of the
// effect, and an effect can serve just one widget, so each call creates its own.
void dropShadow(QWidget* widget) {
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(7);
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::gray);
    widget->setGraphicsEffect(shadow);
}

// Centres a connect-type button's picture and word as one group.
void centreLogoAndWord(QWidget* button, QLabel* logo, QLabel* word) {
    // The word must be fitted first, since both positions use its width and height. With a button
    // 120 wide, a logo of 14 and a word of 36, x0 is 35 and the word starts at 49.
    fitWidgetToText(word, 0, 0, true);
    const int x0 = (button->width() - logo->width() - word->width()) / 2;
    const int y0 = (button->height() - word->height()) / 2;
    logo->move(x0, y0);
    word->move(x0 + logo->width(), y0);
}

// Centres a help link and its question mark along the bottom of `box`.
void centreHelpLink(QWidget* box, QLabel* logo, QLabel* link, int logoOffset, int linkOffset) {
    fitWidgetToText(link, 0, 0, true);
    // The pair is centred across the box, while the offsets set the heights separately. In a box
    // 200 high with a link 18 high and offsets 8 and 6, the logo's top is at 174 and the link's at
    // 176, which leaves 6 pixels below the link.
    const int x0 = (box->width() - link->width() - logo->width()) / 2;
    logo->move(x0, box->height() - link->height() - logoOffset);
    link->move(x0 + logo->width(), box->height() - link->height() - linkOffset);
}

}  // namespace

MainPage::NetworkIdentity MainPage::systemNetworkIdentity() {
    NetworkIdentity identity;
    // Read once here and stored, so a later change of the host name does not reach the page.
    identity.hostName = QHostInfo::localHostName();
    identity.watchWifiName = [](QObject* owner, NetworkIdentity::WifiNameAnswer answer) {
        auto* watch = new platform::WifiNameWatch(owner);
        // Connected before start() so that an early answer is not missed. With `owner` as the
        // context object, the connection ends when the owner is destroyed and the answer runs in
        // the owner's thread.
        QObject::connect(watch, &platform::WifiNameWatch::answered, owner, std::move(answer));
        watch->start();
    };
    identity.localIp = [](bool ethernet) { return CastReceiverControl::LocalIP(ethernet); };
    return identity;
}

// Only stores its arguments. Both timers stay null until setUp, which is why the start and stop
// methods test them.
MainPage::MainPage(MainForm& form, QWidget& window, NetworkIdentity identity, QObject* parent)
    : QObject(parent), form_(form), window_(window), identity_(std::move(identity)) {
}

// Call once, after the form is built: a second call would connect the clicks again, so a signal
// would be emitted twice per click, and would replace the timer pointers while the earlier waiting
// timer kept running.
void MainPage::setUp() {
    connect(form_.wifiBtnWidget, &HoverWidget::clicked, this,
            [this] { updateConnectTypeButtons(true); });
    connect(form_.cableBtnWidget, &HoverWidget::clicked, this,
            [this] { updateConnectTypeButtons(false); });
    connect(form_.pcLogo, &ClickableLabel::clicked, this, &MainPage::supportRequested);
    connect(form_.techSupLabel, &ClickableLabel::clicked, this, &MainPage::supportRequested);
    connect(form_.wifiHyperLinkLabel, &ClickableLabel::clicked, this, &MainPage::helpRequested);
    connect(form_.wifiHyperLinkLabel_2, &ClickableLabel::clicked, this, &MainPage::helpRequested);
    connect(form_.downloadLogoLabel, &ClickableLabel::clicked, this, &MainPage::aboutRequested);
    connect(form_.browseLocalFileWidget, &ClickableWidget::clicked, this,
            &MainPage::openLocalFileRequested);

    setPictures();
    for (QWidget* styled : {static_cast<QWidget*>(form_.wifiBtnWidget),
                            static_cast<QWidget*>(form_.cableBtnWidget), form_.wifiInfoWidget}) {
        // A plain QWidget subclass does not paint a style sheet background unless this attribute
        // is set.
        styled->setAttribute(Qt::WA_StyledBackground);
    }
    updateConnectTypeButtons(true);
    form_.waittingLabel->hide();
    form_.leftShadowWidget->setAttribute(Qt::WA_TranslucentBackground);
    form_.uploadShadowWidget->setAttribute(Qt::WA_TranslucentBackground);
    dropShadow(form_.leftWidget);
    dropShadow(form_.uploadWidget);

    // The window owns the timers, but the connections use this object as receiver, so ticks stop
    // reaching it once it is destroyed.
    waitingTimer_ = new QTimer(&window_);
    firstCastTimer_ = new QTimer(&window_);
    connect(waitingTimer_, &QTimer::timeout, this, &MainPage::waitingTick);
    connect(firstCastTimer_, &QTimer::timeout, this, &MainPage::firstCastTick);
    startWaitingAnimation();
    // Left to the end because an answer writes to the form at once. An identity without a watcher
    // is allowed; the name row then stays empty.
    if (identity_.watchWifiName) {
        identity_.watchWifiName(this, [this](const QString& name) { showWifiName(name); });
    }
}

void MainPage::setPictures() {
    showPicture(form_.pcLogo, QStringLiteral(":/images/main/pc.png"), QSize(13, 13),
                Qt::IgnoreAspectRatio);
    showPicture(form_.uploadLabel, QStringLiteral(":/images/main/filefolder.png"), QSize(18, 18));
    HoverLabel* arrow = form_.rightArrowLabel;
    // The label keeps both pictures unscaled and shows a copy scaled to its present size, so the
    // form's geometry must be in place before this runs.
    arrow->normalPixmap = resourcePicture(QStringLiteral(":/images/main/rightArrow_green.png"));
    arrow->hoverPixmap = resourcePicture(QStringLiteral(":/images/main/rightArrow.png"));
    arrow->setPixmap(
        arrow->normalPixmap.scaled(arrow->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    arrow->setAlignment(Qt::AlignCenter);
    showPicture(form_.wifiTipLogoLabel, QStringLiteral(":/images/main/wifitip.png"));
    showPicture(form_.wifiQuestionLogoLabel, QStringLiteral(":/images/main/questionLogo.png"),
                QSize(16, 16));
    showPicture(form_.wifiQuestionLogoLabel_2, QStringLiteral(":/images/main/questionLogo.png"),
                QSize(16, 16));
    showPicture(form_.waittingCntLogoLabel, QStringLiteral(":/images/main/waittingCntLogo.png"),
                QSize(260, 163), Qt::IgnoreAspectRatio);
    showPicture(form_.downloadLogoLabel, QStringLiteral(":/images/main/downloadlogo.png"),
                QSize(10, 11), Qt::IgnoreAspectRatio);
}

void MainPage::updateConnectTypeButtons(bool wifiSelected) {
    const QString selected = QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(57, 175, 253, 255), "
        "stop:1 rgba(67, 79, 240, 255)); border-radius: 8px; color: white;");
    const QString other = QStringLiteral(
        "background-color: rgb(243, 244, 246); border-radius: 8px; color: rgb(70, 70, 70);");
    auto style = [](HoverWidget* button, QLabel* word, const QString& look, bool isSelected) {
        // The look is stored as normalStyle as well as applied, so the stored style agrees with
        // the selection after a switch.
        button->normalStyle = look;
        button->setStyleSheet(look);
        // The button's sheet has no selector and so reaches its child widgets too. The transparent
        // background keeps the word from painting that background a second time.
        word->setStyleSheet(isSelected ? QStringLiteral("color: white; background: transparent;")
                                       : QStringLiteral("color: rgb(70, 70, 70); "
                                                        "background: transparent;"));
    };
    style(form_.wifiBtnWidget, form_.wifiwordLabel, wifiSelected ? selected : other, wifiSelected);
    style(form_.cableBtnWidget, form_.cablewordLabel, wifiSelected ? other : selected,
          !wifiSelected);
    showPicture(form_.wifiLogoLabel,
                wifiSelected ? QStringLiteral(":/images/main/wifi_white.png")
                             : QStringLiteral(":/images/main/wifi_black.png"),
                QSize(14, 10));
    showPicture(form_.cableLogoLabel,
                wifiSelected ? QStringLiteral(":/images/main/cable_black.png")
                             : QStringLiteral(":/images/main/cable_white.png"),
                QSize(12, 12));
    // Index 0 holds the Wi-Fi instructions and index 1 the cable ones; the order comes from how
    // the form fills stackedWidget.
    form_.stackedWidget->setCurrentIndex(wifiSelected ? 0 : 1);
}

void MainPage::refreshLanguage() {
    // The form's own captions go first, because layOutTexts measures three of them for the network
    // rows. The cast gives null if window_ is not a QMainWindow.
    form_.retranslateForm(qobject_cast<QMainWindow*>(&window_));
    const QString version = tr8("版本号:");
    form_.versionLabel->setText(version + QLatin1String(kProgramVersion));
    form_.versionLabel->setToolTip(version);
    form_.devNameLabel->setText(identity_.hostName);
    // Needed on a language change as well, since the word for Ethernet in the name row is
    // translated.
    showNetworkRows();
    form_.wifiwordLabel->setText(tr8("无线"));
    form_.cablewordLabel->setText(tr8("有线"));
    form_.label_2->setText(tr8("等待连接") + QStringLiteral(" . . ."));
    form_.notloginBtn->setText(tr8("登录"));
    form_.settingBtn->setToolTip(tr8("更多设置"));
    form_.minBtn->setToolTip(tr8("最小化"));
    form_.closeBtn->setToolTip(tr8("关闭"));
    form_.techSupLabel->setText(tr8("技术支持"));
    form_.userBtn->setToolTip(tr8("个人中心"));
    // Set with all three dots, the longest state of the animation, so layOutTexts reserves enough
    // width for it.
    form_.waittingLabel->setText(tr8("首次投屏可能较慢，请耐心等待") + QStringLiteral(".  .  ."));
    form_.label_31->setText(tr8("获取本地素材"));
    form_.label->setText(tr8("连接设备"));
    form_.wifiStep1Label->setText(
        formatCaptionValue(tr8("安卓：打开Morvane，选择对应电脑名称进行连接")));
    form_.wifiStep2Label->setText(
        formatCaptionValue(tr8("苹果：在屏幕镜像中，选择对应电脑名称进行连接")));
    form_.wifiStep3Label->setText(tr8("确保手机和电脑在同一网络"));
    for (QLabel* step : {form_.wifiStep1Label, form_.wifiStep2Label, form_.wifiStep3Label}) {
        shrinkFontToFit(step, 9);
    }
    const char* const menuTexts[] = {"设置中心", "检查更新", "手机端下载", "用户交流", "帮助中心"};
    // Bounded by both the list and the five texts, so it does nothing before setMenuActions is
    // called and ignores extra actions.
    for (int i = 0; i < menuActions_.size() && i < 5; ++i) {
        menuActions_[i]->setText(tr8(menuTexts[i]));
    }
    form_.wifiHyperLinkLabel->setText(tr8("不知道怎么用？点击这里"));
    form_.wifiHyperLinkLabel_2->setText(tr8("不知道怎么用？点击这里"));
    // Must follow the texts it measures: the connect words, the sign-in button, the hint and the
    // help links. The labels filled below keep the form's geometry.
    layOutTexts();
    form_.choseFrmPcLabel->setText(tr8("从电脑选择"));
    form_.browseFrmLocalFileLabel->setText(tr8("浏览本地文件夹选择素材"));
    form_.openAppOnPhoneLabel->setText(tr8("打开手机APP"));
    form_.closeCastLabel->setText(tr8("关闭投屏"));
    form_.connectWithWireLabel->setText(tr8("连接数据线"));
    form_.cntPcAndPhoneWithWireLabel->setText(tr8("使用手机数据线将手机连接到电脑"));
    form_.startUsingLabel->setText(tr8("开始使用"));
    form_.autoCastLabel->setText(tr8("电脑手机连接成功后自动完成投屏"));
    form_.closeCastInfoLabel->setText(tr8("请通过拔出手机数据线来关闭投屏"));
    // The form places its rows and cards by pixel; in a right-to-left
    // language they are mirrored.
    layOutForDirection(form_.centralwidget);
}

void MainPage::showWifiName(const QString& name) {
    // Compared before the members are overwritten. The first answer counts as a change even when
    // it is empty, so it is logged; repeated equal answers are not.
    const bool changed = !wifiNameKnown_ || name != wifiName_;
    wifiNameKnown_ = true;
    wifiName_ = name;
    localIpKnown_ = true;
    // The address is asked for again even when the name is unchanged, as it may have changed by
    // itself. An empty name selects the wired address.
    localIp_ = identity_.localIp ? identity_.localIp(name.isEmpty()) : QString();
    showNetworkRows();
    if (changed) {
        qInfo().noquote() << "[shell/mainwindow] network row:"
                          << (name.isEmpty() ? QStringLiteral("no Wi-Fi name (Ethernet)")
                                             : QStringLiteral("Wi-Fi \"%1\"").arg(name));
    }
}

void MainPage::showNetworkRows() {
    // Before the first Wi-Fi answer the wired address is fetched once. The flag is set even if the
    // result is empty, so later calls reuse it until showWifiName replaces it.
    if (!localIpKnown_ && identity_.localIp) {
        localIpKnown_ = true;
        localIp_ = identity_.localIp(true);
    }
    // Three cases: no answer yet gives an empty row, an empty answer gives the translated word for
    // Ethernet, and a name is shown as it is.
    networkName_ = !wifiNameKnown_ ? QString() : wifiName_.isEmpty() ? tr8("以太网") : wifiName_;
    form_.networkNameTxtLabel->setText(networkName_);
    form_.ipAddressTxtLabel->setText(localIp_);
}

void MainPage::layOutTexts() {
    fitWidgetToText(form_.waittingLabel, 20, 0, false);
    form_.waittingLabel->move((form_.bottomWidget->width() - form_.pcLogo->width() -
                               form_.techSupLabel->width() - form_.versionLabel->width()) /
                                  2,
                              2);
    fitWidgetToText(form_.notloginBtn, 0, 0, true);
    // Keeps the button's right edge 101 pixels from the bar's right end, whatever the text length.
    // In a bar 890 wide, a button 40 wide lands at x 749.
    form_.notloginBtn->move(form_.topWidget->width() - form_.notloginBtn->width() - 101,
                            (30 - form_.notloginBtn->height()) / 2);
    centreLogoAndWord(form_.wifiBtnWidget, form_.wifiLogoLabel, form_.wifiwordLabel);
    centreLogoAndWord(form_.cableBtnWidget, form_.cableLogoLabel, form_.cablewordLabel);
    centreHelpLink(form_.wifiInfoWidget, form_.wifiQuestionLogoLabel, form_.wifiHyperLinkLabel, 8,
                   6);
    centreHelpLink(form_.widget_11, form_.wifiQuestionLogoLabel_2, form_.wifiHyperLinkLabel_2, 10,
                   8);
    // The network rows: each caption as wide as its text, its value from
    // there to the rows' right edge.
    const std::pair<QLabel*, QLabel*> rows[] = {{form_.label_9, form_.devNameLabel},
                                                {form_.label_11, form_.ipAddressTxtLabel},
                                                {form_.label_13, form_.networkNameTxtLabel}};
    for (const auto& [caption, value] : rows) {
        caption->resize(QFontMetrics(caption->font()).horizontalAdvance(caption->text()) + 3,
                        caption->height());
        // The right edge is taken before the value moves, so it holds over repeated calls. With
        // the caption at 10 and 60 wide, and the value at 100 and 200 wide, the value moves to 76
        // with width 224. The minimum of 40 wins over the edge when a caption is very long.
        const int right = leftToRightX(value) + value->width();
        const int x = leftToRightX(caption) + caption->width() + 6;
        value->setGeometry(x, value->y(), std::max(right - x, 40), value->height());
    }
}

void MainPage::startWaitingAnimation() {
    if (waitingTimer_ != nullptr) {
        waitingTimer_->start(1000);
    }
}

// Leaves the label's text and the dot count as they are, so a restart continues from there.
void MainPage::stopWaitingAnimation() {
    if (waitingTimer_ != nullptr) {
        waitingTimer_->stop();
    }
}

void MainPage::startFirstCastHint() {
    form_.waittingLabel->show();
    if (firstCastTimer_ != nullptr) {
        firstCastTimer_->start(500);
    }
    qInfo().noquote() << "[shell/mainwindow] first-cast hint shown";
}

void MainPage::stopFirstCastHint() {
    // Read before hiding and stopping, which would erase the answer. isHidden reports the label's
    // own state, so a hint counts as shown even while the window is not visible; a running timer
    // counts too.
    const bool shown = !form_.waittingLabel->isHidden() ||
                       (firstCastTimer_ != nullptr && firstCastTimer_->isActive());
    form_.waittingLabel->hide();
    if (firstCastTimer_ != nullptr) {
        firstCastTimer_->stop();
    }
    if (shown) {
        qInfo().noquote() << "[shell/mainwindow] first-cast hint hidden";
    }
}

void MainPage::waitingTick() {
    // Cycles 1, 2, 3, 0 from the initial 0. The text is translated on each tick, so a new language
    // shows without a restart.
    waitingDots_ = waitingDots_ >= 3 ? 0 : waitingDots_ + 1;
    form_.label_2->setText(tr8("等待连接") + QStringLiteral(". ").repeated(waitingDots_));
}

void MainPage::firstCastTick() {
    firstCastDots_ = firstCastDots_ >= 3 ? 0 : firstCastDots_ + 1;
    form_.waittingLabel->setText(tr8("首次投屏可能较慢，请耐心等待") +
                                 QStringLiteral(".  ").repeated(firstCastDots_));
}

void MainPage::progressStep() {
    QProgressBar* bar = form_.progressBar;
    // The text is written after the increment: at counter 99 the bar is set to 99 and the text
    // reads 100%. The next step sets the bar to 100, and the counter stays at 100 from then on.
    if (progressCounter_ < 100) {
        bar->setValue(progressCounter_);
        ++progressCounter_;
    } else {
        bar->setValue(100);
    }
    bar->setFormat(QStringLiteral("%1%").arg(progressCounter_));
}

void MainPage::resetProgress() {
    progressCounter_ = 0;
    form_.progressBar->setValue(0);
    form_.progressBar->hide();
}

// Because the counter survives, the next progressStep continues from it instead of from 0.
void MainPage::hideProgressBar() {
    form_.progressBar->hide();
    form_.progressBar->setValue(0);
}

void MainPage::showSignedIn(bool signedIn) {
    form_.userBtn->setVisible(signedIn);
    form_.notloginBtn->setVisible(!signedIn);
}

void MainPage::showAvatar(bool useDefault, const QString& cachedAvatarPath) {
    roundbutton* button = form_.userBtn;
    // The cached avatar is the account service's picture, of whatever
    // format its bytes are.
    button->pixmap = useDefault ? resourcePicture(QStringLiteral(":/images/main/defaultavtar.png"))
                                : QPixmap(cachedAvatarPath);
    button->diameter = 20;
    button->hasPixmap = true;
    // The members above are plain fields, so a repaint has to be requested here.
    button->update();
}

}  // namespace shell
