/*
 * Shows the signed-in account and fits the panel's size to its texts. The constructor calls build
 * first, since everything after it uses the widgets made there, then styles and connects them and
 * calls updateTexts. setInvitationLink, loadUserInfo and refreshLanguage each change texts and
 * end, directly or through updateTexts, in fitPanelWidth, which measures what the widgets hold at
 * that moment. Account data is read from signedInAccount() on each load or language change; only
 * the link and the avatar path are kept here. Closing and logging out both clear the shared popup
 * flag.
 */
#include "ui/panels/UserInfoWidget.h"

#include <algorithm>

#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "account/OzraUser.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/DropShadow.h"
#include "ui/kit/RoundPixmap.h"
#include "ui/kit/ScaledLabel.h"
#include "ui/kit/SwitchBgImgBtn.h"
#include "ui/kit/TeskarText.h"
#include "ui/panels/PanelFrame.h"
#include "ui/panels/RoundAvatarLabel.h"

namespace {

// Measures with the widget's current font, so font sizes from a style sheet count only once the
// widget is polished; fitPanelWidth sees to that first.
int advance(const QWidget* widget, const QString& text) {
    return QFontMetrics(widget->font()).horizontalAdvance(text);
}

const char kRowTitleStyle[] = "color: #625A82; font-size: 12px; background: transparent;";

}  // namespace

UserInfoWidget::UserInfoWidget(QWidget* parent)
    : OzraBorderWidget(parent), copyIcon(QStringLiteral(":/images/userinfo/invitecodecopy.svg")) {
    build();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    applyDropShadow(card_, 22, QPoint(0, 3), QColor(55, 60, 90, 55));
    applyDropShadow(userCard_, 10, QPoint(0, 2), QColor(62, 57, 92, 32));
    applyDropShadow(avatarBox_, 10, QPoint(0, 1), QColor(55, 50, 80, 90));
    copyLabel_->pixmap = copyIcon;
    copyLabel_->update();
    copiedlabel_->setPixmap(QPixmap(QStringLiteral(":/images/userinfo/copied.png"))
                                .scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    copiedlabel_->setAlignment(Qt::AlignCenter);
    QSizePolicy keepPlace = copiedlabel_->sizePolicy();
    // The hidden tick keeps its place in the row, so the link field does not change width when the
    // tick appears and goes.
    keepPlace.setRetainSizeWhenHidden(true);
    copiedlabel_->setSizePolicy(keepPlace);
    copiedlabel_->hide();
    inviteValue_->setReadOnly(true);
    inviteValue_->setText(invitationLink_);
    connect(copyLabel_, &ScaledLabel::clicked, this, &UserInfoWidget::onInvitationCodeCopied);
    connect(closeBtn_, &QPushButton::clicked, this, &UserInfoWidget::onCloseBtn);
    connect(logoutBtn_, &QPushButton::clicked, this, &UserInfoWidget::onLogOut);
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::signalLanguageChanged, this,
                &UserInfoWidget::refreshLanguage);
    }
    updateTexts();
}

UserInfoWidget::~UserInfoWidget() = default;

void UserInfoWidget::build() {
    resize(468, 376);
    // 420 is the least width fitPanelWidth can arrive at: 392 for the card plus 28 for the outer
    // margins. These starting sizes are replaced when the constructor reaches updateTexts.
    setMinimumWidth(420);
    const PanelFrame frame = buildPanelFrame(
        this,
        QStringLiteral("QWidget#widget { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 #F0F2FF, stop:0.32 #FFFFFF, stop:1 #FFFFFF); border: 1px solid "
                       "#E5E7F0; border-radius: 10px; }"),
        QMargins(18, 14, 18, 18), "titleBar",
        QStringLiteral("color: #352A68; font-size: 16px; font-weight: 600; background: "
                       "transparent;"));
    card_ = frame.card;
    titleLabel_ = frame.title;
    closeBtn_ = frame.close;
    closeBtn_->setCursor(Qt::PointingHandCursor);
    QVBoxLayout* content = frame.content;

    userCard_ = new QWidget(card_);
    userCard_->setObjectName(QStringLiteral("userCard"));
    userCard_->setMinimumHeight(88);
    // A plain QWidget needs this attribute to paint its style sheet background.
    userCard_->setAttribute(Qt::WA_StyledBackground);
    userCard_->setStyleSheet(QStringLiteral(
        "QWidget#userCard { background: rgba(255,255,255,245); border: 1px solid #E2E4EC; "
        "border-radius: 12px; }"));
    auto* userLayout = new QHBoxLayout(userCard_);
    userLayout->setSpacing(14);
    userLayout->setContentsMargins(14, 10, 14, 10);
    avatarBox_ = new QWidget(userCard_);
    avatarBox_->setObjectName(QStringLiteral("widget_3"));
    avatarBox_->setFixedSize(64, 64);
    avatarBox_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    auto* avatarLayout = new QVBoxLayout(avatarBox_);
    avatarLayout->setSpacing(0);
    // Margins of 8 in the 64-pixel box leave exactly the 48 pixels of the avatar label.
    avatarLayout->setContentsMargins(8, 8, 8, 8);
    avatarLabel_ = new RoundAvatarLabel(avatarBox_);
    avatarLabel_->setObjectName(QStringLiteral("avatarLabel"));
    avatarLabel_->setFixedSize(48, 48);
    avatarLayout->addWidget(avatarLabel_);
    userLayout->addWidget(avatarBox_);
    auto* userText = new QVBoxLayout;
    userText->setSpacing(5);
    nameLabel_ = new QLabel(userCard_);
    nameLabel_->setObjectName(QStringLiteral("nameLabel"));
    nameLabel_->setMinimumHeight(22);
    nameLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    nameLabel_->setStyleSheet(
        QStringLiteral("color: #2B2450; font-size: 15px; font-weight: 600; background: "
                       "transparent; border: none;"));
    userText->addWidget(nameLabel_);
    userLayout->addLayout(userText, 1);
    content->addWidget(userCard_);
    content->addSpacing(12);

    auto* infoCard = new QWidget(card_);
    infoCard->setObjectName(QStringLiteral("infoCard"));
    infoCard->setAttribute(Qt::WA_StyledBackground);
    infoCard->setStyleSheet(QStringLiteral(
        "QWidget#infoCard { background: rgba(255,255,255,235); border: 1px solid #E7E8EF; "
        "border-radius: 12px; }"));
    auto* grid = new QGridLayout(infoCard);
    // The spacing of 18 and the side margins of 18 below are counted in fitPanelWidth, as are the
    // spacing and the fixed icon widths in the link's row.
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(12);
    grid->setContentsMargins(18, 16, 18, 16);
    inviteTitle_ = new QLabel(infoCard);
    inviteTitle_->setObjectName(QStringLiteral("inviteTitle"));
    inviteTitle_->setMinimumSize(92, 30);
    inviteTitle_->setMaximumSize(220, 44);
    inviteTitle_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    inviteTitle_->setWordWrap(true);
    inviteTitle_->setStyleSheet(QLatin1String(kRowTitleStyle));
    auto* inviteBox = new QWidget(infoCard);
    inviteBox->setObjectName(QStringLiteral("inviteValueContainer"));
    inviteBox->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    auto* inviteLayout = new QHBoxLayout(inviteBox);
    inviteLayout->setSpacing(6);
    inviteLayout->setContentsMargins(0, 0, 0, 0);
    inviteValue_ = new QLineEdit(inviteBox);
    inviteValue_->setObjectName(QStringLiteral("inviteValue"));
    inviteValue_->setMinimumSize(180, 30);
    inviteValue_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    inviteValue_->setStyleSheet(QStringLiteral(
        "QLineEdit { color: #443280; font-size: 11px; background: #F5F3FF; border: 1px solid "
        "#DDD8FF; border-radius: 7px; padding: 0 10px; selection-background-color: #7568ED; }"
        "QLineEdit:focus { border: 1px solid #B9B0FF; }"));
    copyLabel_ = new ScaledLabel(inviteBox);
    copyLabel_->setObjectName(QStringLiteral("copyLabel"));
    copyLabel_->setFixedSize(26, 26);
    copyLabel_->setCursor(Qt::PointingHandCursor);
    copyLabel_->setStyleSheet(QStringLiteral(
        "QLabel { border-radius: 6px; } QLabel:hover { background: rgba(111,94,224,0.10); }"));
    copiedlabel_ = new QLabel(inviteBox);
    copiedlabel_->setObjectName(QStringLiteral("copiedlabel"));
    copiedlabel_->setFixedSize(22, 22);
    inviteLayout->addWidget(inviteValue_, 1);
    inviteLayout->addWidget(copyLabel_);
    inviteLayout->addWidget(copiedlabel_);
    phoneTitle_ = new QLabel(infoCard);
    phoneTitle_->setObjectName(QStringLiteral("phoneTitle"));
    phoneTitle_->setMinimumSize(92, 24);
    phoneTitle_->setMaximumSize(220, 44);
    phoneTitle_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    phoneTitle_->setWordWrap(true);
    phoneTitle_->setStyleSheet(QLatin1String(kRowTitleStyle));
    phoneValue_ = new QLabel(infoCard);
    phoneValue_->setObjectName(QStringLiteral("phoneValue"));
    phoneValue_->setMinimumHeight(24);
    phoneValue_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    phoneValue_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    phoneValue_->setStyleSheet(
        QStringLiteral("color: #40346D; font-size: 12px; background: transparent; border: none;"));
    grid->addWidget(inviteTitle_, 0, 0);
    grid->addWidget(inviteBox, 0, 1);
    grid->addWidget(phoneTitle_, 1, 0);
    grid->addWidget(phoneValue_, 1, 1);
    content->addWidget(infoCard);
    content->addSpacing(16);

    auto* logoutLayout = new QHBoxLayout;
    logoutLayout->setSpacing(0);
    logoutBtn_ = new QPushButton(card_);
    logoutBtn_->setObjectName(QStringLiteral("logoutBtn"));
    logoutBtn_->setMinimumSize(128, 34);
    logoutBtn_->setCursor(Qt::PointingHandCursor);
    logoutBtn_->setStyleSheet(QStringLiteral(
        "QPushButton { color: #F2525C; font-size: 12px; font-weight: 500; background: white; "
        "border: 1px solid #FF7B83; border-radius: 17px; padding: 0 22px; }"
        "QPushButton:hover { color: #E3444E; background: #FFF0F1; border: 1px solid #F36A73; }"
        "QPushButton:pressed { background: #FFE4E6; }"));
    // Equal stretches on both sides keep the button centred at its own width.
    logoutLayout->addStretch(1);
    logoutLayout->addWidget(logoutBtn_);
    logoutLayout->addStretch(1);
    content->addLayout(logoutLayout);
}

// The link is kept as well as shown, because loadUserInfo and refreshLanguage write the field
// again from invitationLink_.
void UserInfoWidget::setInvitationLink(const QString& link) {
    invitationLink_ = link;
    inviteValue_->setText(link);
    fitPanelWidth();
}

// Sets the texts that depend on the language, then refits the panel, as translated titles and
// buttons differ in width.
void UserInfoWidget::updateTexts() {
    titleLabel_->setText(teskarText("个人中心"));
    inviteTitle_->setText(teskarText("邀请链接:"));
    phoneTitle_->setText(teskarText("邮箱:"));
    logoutBtn_->setText(teskarText("退出登录"));
    copyLabel_->setToolTip(teskarText("复制链接"));
    closeBtn_->setToolTip(teskarText("关闭"));
    setWindowTitle(titleLabel_->text());
    fitPanelWidth();
}

// Fills the panel from the signed-in account. The built-in picture is used when the caller says
// there is no avatar or when userObject is null, so the cached path is asked for only with an
// account object present.
void UserInfoWidget::loadUserInfo(bool isEmptyAvtar) {
    const SignedInAccount& account = signedInAccount();
    // The account object keeps the cached avatar's file.
    avatarPath_ = isEmptyAvtar || userObject == nullptr
                      ? QStringLiteral(":/images/main/defaultavtar.png")
                      : userObject->cachedAvatarPath();
    // The label's width is already 48 before the first layout, because setFixedSize resizes the
    // widget at once.
    avatarLabel_->setPixmap(makeRoundPixmap(avatarPath_, avatarLabel_->width()));
    nameLabel_->setText(account.nickname);
    // The tooltip holds the full name, since fitPanelWidth stops widening the panel for very long
    // ones.
    nameLabel_->setToolTip(account.nickname);
    phoneValue_->setText(account.email);
    phoneValue_->setToolTip(account.email);
    inviteValue_->setText(invitationLink_);
    fitPanelWidth();
}

void UserInfoWidget::refreshLanguage(int /*index*/) {
    const SignedInAccount& account = signedInAccount();
    nameLabel_->setText(account.nickname);
    nameLabel_->setToolTip(account.nickname);
    inviteValue_->setText(invitationLink_);
    phoneValue_->setText(account.email);
    phoneValue_->setToolTip(account.email);
    // Comes last so that the refit measures the account values just written as well as the new
    // language.
    updateTexts();
}

// Copies what the field shows and shows the tick for one second. With an empty field the clipboard
// keeps its content and no tick appears.
void UserInfoWidget::onInvitationCodeCopied() {
    const QString link = inviteValue_->text();
    if (link.isEmpty()) {
        return;
    }
    QGuiApplication::clipboard()->setText(link);
    copiedlabel_->show();
    // Passing this as the context drops the call if the panel is destroyed within that second.
    QTimer::singleShot(1000, this, [this] { copiedlabel_->hide(); });
}

void UserInfoWidget::onCloseBtn() {
    mainPopupOpen() = false;
    close();
}

void UserInfoWidget::onLogOut() {
    // The flag falls before the signal goes out, so directly connected slots already see the
    // account as signed out. With no account object the signal is left out, but the flag is
    // cleared and the panel still closes.
    accountSignedIn().store(false);
    if (userObject != nullptr) {
        emit userObject->userExpiredSig();
    }
    mainPopupOpen() = false;
    close();
}

// Computes the width each part of the panel needs, takes the largest, limits it by the screen and
// fixes the panel at that width; then it fixes the height the layout asks for at that width. The
// numbers added below repeat margins and spacings set in build and buildPanelFrame, so a change
// there must be made here too.
void UserInfoWidget::fitPanelWidth() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{inviteTitle_, phoneTitle_, inviteValue_, logoutBtn_,
                                         phoneValue_, nameLabel_, titleLabel_}) {
        // Polishing applies the style sheet fonts; before the first show the measurements would
        // otherwise use the default font.
        w->ensurePolished();
    }
    // Both row titles have the same style, so one font serves to measure both. The wider one sets
    // the width of the title column.
    const int a = std::max(advance(inviteTitle_, inviteTitle_->text()),
                           advance(inviteTitle_, phoneTitle_->text()));
    const int k = std::clamp(a + 6, 92, 220);
    for (QLabel* title : {inviteTitle_, phoneTitle_}) {
        title->setMinimumWidth(k);
        title->setMaximumWidth(k);
    }
    // 442 is what the title column and the link field may share: with the 60 and 90 added below
    // they reach 592, the upper bound of cap. The column is at most 220, so the limit is at least
    // 222 and the clamp's bounds stay in order.
    const int limit = std::max(442 - k, 180);
    // 24 covers the field's padding of 10 and border of 1 on both sides, with 2 pixels to spare. A
    // link wider than the limit scrolls inside the field.
    const int w = std::clamp(advance(inviteValue_, inviteValue_->text()) + 24, 180, limit);
    inviteValue_->setMinimumWidth(w);
    // 48 covers the button's padding of 22 and border of 1 on both sides, again with 2 to spare;
    // 128 is the minimum from build.
    const int b = std::max(advance(logoutBtn_, logoutBtn_->text()) + 48, 128);
    logoutBtn_->setMinimumWidth(b);
    const int e = std::min(advance(phoneValue_, phoneValue_->text()) + 12, 300);
    // 60 is the copy icon (26), the tick (22) and two spacings of 6. 90 is five times 18: the
    // card's and the grid's side margins and the grid's column spacing. With a title of 100 and a
    // link of 300 pixels, k is 106, w is 324 and r is 106 + 384 + 90 = 580.
    const int r = k + std::max(w + 60, e) + 90;
    // 142 is the avatar box (64), the spacing beside it (14), the user card's side margins (28)
    // and those of the frame's card (36).
    const int n = std::min(advance(nameLabel_, nameLabel_->text()), 360) + 142;
    // 68 is the card's side margins (36), the close button (24) and the title bar's spacing (8).
    const int h = advance(titleLabel_, titleLabel_->text()) + 68;
    const int wanted = std::max({r, n, h, b + 36, 392});
    const QScreen* screen =
        this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const int s = (screen != nullptr ? screen->availableGeometry().width() : 1920) - 60;
    // A 1920-pixel screen gives 1860, cut to 592; one of 600 gives 540. The lower bound of 392
    // holds even on a narrower screen.
    const int cap = std::clamp(s, 392, 592);
    // Adds the outer layout's two margins of 14, so the panel is 420 to 620 pixels wide; the 580
    // from the example above becomes 608.
    const int width = std::min(wanted, cap) + 28;
    setMinimumWidth(width);
    setMaximumWidth(width);
    resize(width, height());
    if (QLayout* panelLayout = layout()) {
        setMinimumHeight(0);
        // Releases the height fixed by the previous call, 16777215 being Qt's largest widget size,
        // so that the panel can grow or shrink again.
        setMaximumHeight(16777215);
        // Applies the new widths now, so that the size hint read next is not one from before the
        // change.
        panelLayout->activate();
        const int fitted = panelLayout->sizeHint().height();
        setMinimumHeight(fitted);
        setMaximumHeight(fitted);
        resize(width, fitted);
    }
}
