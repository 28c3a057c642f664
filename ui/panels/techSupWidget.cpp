/*
 * Builds the support panel's widgets once and then refills them from two sources: the shared
 * support contact gives the e-mail and the group picture, and teskarText gives the wording. Each
 * refill ends in fitPanelToTexts, which measures the texts and pins the window to a new fixed
 * size, so new text has to be in its label before the fit runs. Later changes come in through the
 * site address, the hub's language signal and the contact update slot. The help link carries a
 * marker word, and its real address is put together at the click.
 */
#include "ui/panels/techSupWidget.h"

#include <algorithm>

#include <QClipboard>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/DropShadow.h"
#include "ui/kit/SwitchBgImgBtn.h"
#include "ui/kit/TeskarText.h"
#include "ui/panels/PanelFrame.h"
#include "ui/panels/UniversalImageButton.h"

namespace {

// These declarations have no selector of their own. makeCard wraps them in one that names the
// card, so the labels inside the card do not get the border as well.
const char kCardStyle[] =
    "background: rgba(249, 250, 253, 245); border: 1px solid #E3EAF7; border-radius: 12px;";
const char kCardTitleStyle[] =
    "background: transparent; border: none; color: #272A36; font-size: 12px; font-weight: 600;";

// Makes a square label of `size` pixels with the picture scaled to fit `drawn` pixels and centred,
// so 24 and 22 leave one pixel on each side. The size stays fixed when the picture cannot be
// loaded, which keeps the text beside it in place. The parent owns the label; the caller still has
// to add it to a layout.
QLabel* iconLabel(QWidget* parent, const char* name, int size, const char* picture, int drawn) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    const QPixmap pixmap(QString::fromLatin1(picture));
    if (!pixmap.isNull()) {
        label->setPixmap(
            pixmap.scaled(drawn, drawn, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return label;
}

// Width of the text on a single line in the label's font. The text need not be the label's own,
// which lets fitPanelToTexts measure several texts with one font.
int advance(const QLabel* fontOf, const QString& text) {
    return QFontMetrics(fontOf->font()).horizontalAdvance(text);
}

}  // namespace

techSupWidget::techSupWidget(QWidget* parent) : OzraBorderWidget(parent) {
    // Has to come first: the shadows and connections below use the child widgets it creates.
    build();
    // Qt::Tool makes the panel a window of its own even when it has a parent. On Windows a
    // translucent background also needs the frameless flag, so this line and the next belong
    // together.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    applyDropShadow(card_, 22, QPoint(0, 3), QColor(55, 60, 90, 55));
    applyDropShadow(qrFrame_, 12, QPoint(0, 2), QColor(55, 60, 80, 45));
    connect(copyBtn_, &QPushButton::clicked, this, &techSupWidget::copyEmailToClipboard);
    connect(helpUrlLabel_, &QLabel::linkActivated, this, &techSupWidget::openHelpLink);
    connect(closeBtn_, &QPushButton::clicked, this, &techSupWidget::onCloseBtnClicked);
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::signalLanguageChanged, this,
                &techSupWidget::refreshLanguage);
    }
    // The e-mail goes in before the texts because applySupportTexts ends by measuring the panel,
    // and the address counts towards the width of the right column.
    showEmail();
    applySupportTexts();
}

techSupWidget::~techSupWidget() = default;

void techSupWidget::build() {
    setObjectName(QStringLiteral("techSupWidget"));
    setStyleSheet(QStringLiteral("QWidget#techSupWidget { background: transparent; }"));
    resize(516, 352);
    setMinimumSize(460, 0);
    // The frame supplies the card, title, close button and content column. The rest of build fills
    // that column from the top: the two-column middle part, a 12 pixel gap and the footer.
    const PanelFrame frame = buildPanelFrame(
        this,
        QStringLiteral("QWidget#widget { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 #F0F2FF, stop:0.30 #FFFFFF, stop:1 #FFFFFF); border: 1px solid "
                       "#E4E7F0; border-radius: 12px; }"),
        QMargins(18, 14, 18, 16), "titleWidget",
        QStringLiteral("background: transparent; color: #2F2A55; font-size: 16px; font-weight: "
                       "600;"));
    card_ = frame.card;
    titleLabel_ = frame.title;
    closeBtn_ = frame.close;
    closeBtn_->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 12px; }"
                       "QPushButton:hover { background: rgba(104, 91, 190, 0.12); }"
                       "QPushButton:pressed { background: rgba(104, 91, 190, 0.20); }"));
    QVBoxLayout* content = frame.content;

    auto* middle = new QWidget(card_);
    middle->setObjectName(QStringLiteral("totainerWidget"));
    auto* mainLayout = new QHBoxLayout(middle);
    mainLayout->setSpacing(18);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    leftWidget_ = new QWidget(middle);
    leftWidget_->setObjectName(QStringLiteral("leftWidget"));
    // Starting limits: fitPanelToTexts later sets both to one value from the same range of 150 to
    // 170.
    leftWidget_->setMinimumWidth(150);
    leftWidget_->setMaximumWidth(170);
    auto* qrColumn = new QVBoxLayout(leftWidget_);
    qrColumn->setSpacing(10);
    qrColumn->setContentsMargins(8, 8, 8, 8);
    qrFrame_ = new QWidget(leftWidget_);
    qrFrame_->setObjectName(QStringLiteral("widget_6"));
    // Leaves the picture label exactly its room: 124 - 2 * 10 = 104, which is also the size
    // onUpdateWhatsAppEmail scales the picture to.
    qrFrame_->setFixedSize(124, 124);
    qrFrame_->setAttribute(Qt::WA_StyledBackground);
    qrFrame_->setStyleSheet(
        QStringLiteral("QWidget#widget_6 { background: #FFFFFF; border: 1px solid #E2E5EC; "
                       "border-radius: 12px; }"));
    auto* qrLayout = new QVBoxLayout(qrFrame_);
    qrLayout->setSpacing(0);
    qrLayout->setContentsMargins(10, 10, 10, 10);
    whatAppImg_ = new QLabel(qrFrame_);
    whatAppImg_->setObjectName(QStringLiteral("whatAppImg"));
    whatAppImg_->setFixedSize(104, 104);
    whatAppImg_->setAlignment(Qt::AlignCenter);
    whatAppImg_->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    qrLayout->addWidget(whatAppImg_);
    qrColumn->addWidget(qrFrame_, 0, Qt::AlignHCenter);
    whatappUserCmtLabel_ = new QLabel(leftWidget_);
    whatappUserCmtLabel_->setObjectName(QStringLiteral("whatappUserCmtLabel"));
    whatappUserCmtLabel_->setMinimumHeight(38);
    whatappUserCmtLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    whatappUserCmtLabel_->setWordWrap(true);
    whatappUserCmtLabel_->setStyleSheet(QStringLiteral(
        "background: transparent; color: #37334D; font-size: 11px; font-weight: 600;"));
    qrColumn->addWidget(whatappUserCmtLabel_);
    qrColumn->addSpacing(10);
    mainLayout->addWidget(leftWidget_);

    rightWidget_ = new QWidget(middle);
    rightWidget_->setObjectName(QStringLiteral("rightWidget"));
    rightWidget_->setMinimumWidth(270);
    auto* cards = new QVBoxLayout(rightWidget_);
    cards->setSpacing(10);
    cards->setContentsMargins(0, 0, 0, 0);
    // Adds an empty card with a row layout below the earlier ones, so the order of the calls is
    // the order on screen. The name becomes both the object name and the style's selector, which
    // ties the border to the card alone.
    auto makeCard = [this, cards](const char* name, int minimumHeight, QMargins margins) {
        auto* card = new QWidget(rightWidget_);
        card->setObjectName(QLatin1String(name));
        card->setMinimumHeight(minimumHeight);
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("QWidget#%1 { %2 }")
                                .arg(QLatin1String(name), QLatin1String(kCardStyle)));
        auto* layout = new QHBoxLayout(card);
        layout->setSpacing(12);
        layout->setContentsMargins(margins);
        cards->addWidget(card);
        return card;
    };
    // Puts a title above a detail line and hands both labels back through the reference
    // parameters, which is how the members get set. The cast relies on the card coming from
    // makeCard, which gives it a QHBoxLayout. Stretch 1 gives the texts the spare width, so a
    // button added afterwards sits at the right edge.
    auto makeTexts = [](QWidget* card, QLabel*& title, QLabel*& detail, const char* titleName,
                        const char* detailName, const char* detailStyle) {
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        title = new QLabel(card);
        title->setObjectName(QLatin1String(titleName));
        title->setMinimumHeight(18);
        title->setWordWrap(true);
        title->setStyleSheet(QLatin1String(kCardTitleStyle));
        detail = new QLabel(card);
        detail->setObjectName(QLatin1String(detailName));
        detail->setMinimumHeight(18);
        detail->setStyleSheet(QLatin1String(detailStyle));
        texts->addWidget(title);
        texts->addWidget(detail);
        static_cast<QHBoxLayout*>(card->layout())->addLayout(texts, 1);
    };
    QWidget* online = makeCard("onLineWidget", 68, QMargins(12, 10, 14, 10));
    keFuLogoLabel_ = iconLabel(online, "keFuLogoLabel", 24, ":/images/techsup/kefuerji.png", 22);
    online->layout()->addWidget(keFuLogoLabel_);
    makeTexts(online, onLineLabel_, onLineDetailLabel_, "onLineLabel", "onLineDetailLabel",
              "background: transparent; border: none; color: #555A6A; font-size: 11px;");
    onLineDetailLabel_->setMinimumHeight(28);
    onLineDetailLabel_->setWordWrap(true);
    QWidget* email = makeCard("emailWidget", 64, QMargins(12, 9, 10, 9));
    emailLogoLabel_ = iconLabel(email, "emailLogoLabel", 24, ":/images/techsup/email.png", 22);
    email->layout()->addWidget(emailLogoLabel_);
    makeTexts(email, emailLabel_, emailDetailLabel_, "emailLabel", "emailDetailLabel",
              "background: transparent; border: none; color: #3F4658; font-size: 11px;");
    emailDetailLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    copyBtn_ = new UniversalImageButton(email);
    copyBtn_->setObjectName(QStringLiteral("copyBtn"));
    copyBtn_->setFixedSize(26, 26);
    copyBtn_->setImage(QPixmap(QStringLiteral(":/images/techsup/copy.png")));
    email->layout()->addWidget(copyBtn_);
    QWidget* help = makeCard("helpDocWidget", 64, QMargins(12, 9, 14, 9));
    helpDocLogoLabel_ = iconLabel(help, "helpDocLogoLabel", 24, ":/images/techsup/helpDoc.png", 22);
    help->layout()->addWidget(helpDocLogoLabel_);
    makeTexts(help, helpDocLabel_, helpUrlLabel_, "helpDocLabel", "helpUrlLabel",
              "background: transparent; border: none; color: #285F9C; font-size: 11px;");
    helpUrlLabel_->setWordWrap(true);
    helpUrlLabel_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Clicks have to arrive as linkActivated for openHelpLink. If this were on, QLabel would try
    // to open the href itself, which is just the marker word.
    helpUrlLabel_->setOpenExternalLinks(false);
    mainLayout->addWidget(rightWidget_, 1);
    content->addWidget(middle);
    content->addSpacing(12);

    auto* bottom = new QWidget(card_);
    bottom->setObjectName(QStringLiteral("bottomWidget"));
    bottom->setMinimumHeight(28);
    auto* footer = new QHBoxLayout(bottom);
    footer->setSpacing(7);
    footer->setContentsMargins(8, 0, 8, 0);
    techQuestLogoLabel_ =
        iconLabel(bottom, "techQuestLogoLabel", 16, ":/images/techsup/techQuest.png", 16);
    techQuestLabel_ = new QLabel(bottom);
    techQuestLabel_->setObjectName(QStringLiteral("techQuestLabel"));
    techQuestLabel_->setMaximumSize(520, 44);
    techQuestLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    techQuestLabel_->setWordWrap(true);
    techQuestLabel_->setStyleSheet(
        QStringLiteral("background: transparent; color: #666B78; font-size: 10px;"));
    footer->addStretch(1);
    footer->addWidget(techQuestLogoLabel_);
    footer->addWidget(techQuestLabel_);
    footer->addStretch(1);
    content->addWidget(bottom);
}

// The whole text pass runs again because the address decides whether there is a link and also
// counts in the panel's width.
void techSupWidget::setOfficialSiteUrl(const QString& siteUrl) {
    siteUrl_ = siteUrl;
    applySupportTexts();
}

// An empty address leaves the label and its tool tip alone, so a contact update without an e-mail
// does not wipe the one on show.
void techSupWidget::showEmail() {
    const QString& email = supportContact().techSupportEmail;
    if (!email.isEmpty()) {
        emailDetailLabel_->setText(email);
        emailDetailLabel_->setToolTip(email);
    }
}

// Passes the source strings through teskarText again on each call, so it can run after any
// language switch. The fit comes last because new wording changes the widths.
void techSupWidget::applySupportTexts() {
    titleLabel_->setText(teskarText("技术支持"));
    whatappUserCmtLabel_->setText(teskarText("扫码加入WhatsApp群"));
    onLineLabel_->setText(teskarText("在线客服"));
    onLineDetailLabel_->setText(teskarText("专业团队实时解答您的问题"));
    emailLabel_->setText(teskarText("联系邮箱"));
    helpDocLabel_->setText(teskarText("帮助文档"));
    techQuestLabel_->setText(teskarText("提示:加入交流群可获取最新版本信息和使用技巧"));
    closeBtn_->setToolTip(teskarText("关闭"));
    // The visible address is escaped because the label reads it as rich text. The href is the
    // fixed word that openHelpLink checks for, since the page to open also depends on the language
    // at the time of the click.
    helpUrlLabel_->setText(siteUrl_.isEmpty()
                               ? QString()
                               : QStringLiteral("<a href=\"helpUrl\" style=\"color:#285F9C; "
                                                "text-decoration:underline;\">%1</a>")
                                     .arg((siteUrl_ + QStringLiteral("/faq")).toHtmlEscaped()));
    setWindowTitle(titleLabel_->text());
    fitPanelToTexts();
}

void techSupWidget::refreshLanguage(int /*index*/) {
    // showEmail skips an empty address, so clearing first makes the row go blank when the contact
    // holds no e-mail, instead of keeping an old one.
    emailDetailLabel_->clear();
    showEmail();
    applySupportTexts();
}

void techSupWidget::onCloseBtnClicked() {
    close();
}

// Takes over the current support contact. An empty path or a picture that does not load leaves the
// previous picture in place; the panel is fitted again in either case, as the e-mail may have
// changed.
void techSupWidget::onUpdateWhatsAppEmail() {
    showEmail();
    const QString& path = supportContact().whatsAppGroupQrImagePath;
    if (!path.isEmpty()) {
        const QPixmap picture(path);
        if (!picture.isNull()) {
            // Fast scaling does not blend neighbouring pixels, so the edges of the code's squares
            // stay hard.
            whatAppImg_->setPixmap(
                picture.scaled(104, 104, Qt::KeepAspectRatio, Qt::FastTransformation));
            whatAppImg_->setAlignment(Qt::AlignCenter);
        }
    }
    fitPanelToTexts();
}

// LanguageSettingPage::applyLanguage writes the code read here, so the result follows the latest
// switch: "de" gives "<site>/de/faq?topic=pc". An empty site is not checked here; openHelpLink
// does that before it calls.
QString techSupWidget::onLoadCurLanguageFAQ() {
    const QString& code = webLanguageCode();
    if (code == QLatin1String("en")) {
        return siteUrl_ + QStringLiteral("/faq?topic=pc");
    }
    return siteUrl_ + QStringLiteral("/") + code + QStringLiteral("/faq?topic=pc");
}

QString techSupWidget::shownEmail() const {
    return emailDetailLabel_->text();
}

// False until onUpdateWhatsAppEmail has loaded a picture, since build leaves the label without
// one.
bool techSupWidget::showsGroupPicture() const {
    return !whatAppImg_->pixmap().isNull();
}

// Copies what the label shows rather than the stored contact. A blank label leaves the clipboard
// as it was.
void techSupWidget::copyEmailToClipboard() {
    const QString email = emailDetailLabel_->text();
    if (!email.isEmpty()) {
        QGuiApplication::clipboard()->setText(email, QClipboard::Clipboard);
    }
}

void techSupWidget::openHelpLink(const QString& link) {
    if (link != QLatin1String("helpUrl") || siteUrl_.isEmpty()) {
        return;
    }
    QDesktopServices::openUrl(QUrl(onLoadCurLanguageFAQ()));
}

// The two columns together, the title and the footer each ask for a width; the widest wins within
// the screen's limits, and the height then follows from the layout. With l = 150 and r = 270 the
// columns ask for 474, and if nothing is wider the panel becomes 474 + 28 = 502. Both columns at
// their upper limits give 170 + 388 + 54 = 612, so 640.
void techSupWidget::fitPanelToTexts() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             whatappUserCmtLabel_, onLineLabel_, onLineDetailLabel_, helpDocLabel_, emailLabel_,
             emailDetailLabel_, titleLabel_, techQuestLabel_}) {
        // The fit also runs while the panel is hidden. A style sheet's font reaches a label when
        // it is polished, so without this the widths could be measured in the wrong font.
        w->ensurePolished();
    }
    const int l =
        std::clamp(advance(whatappUserCmtLabel_, whatappUserCmtLabel_->text()) + 20, 150, 170);
    leftWidget_->setMinimumWidth(l);
    leftWidget_->setMaximumWidth(l);
    // One label's font serves for all three titles because they share kCardTitleStyle; the detail
    // lines below likewise share an 11 pixel size. The help link is measured from the plain
    // address, as its label's text contains markup.
    const int t = std::max({advance(onLineLabel_, helpDocLabel_->text()),
                            advance(onLineLabel_, emailLabel_->text()),
                            advance(onLineLabel_, onLineLabel_->text())});
    const int d = std::max({advance(onLineDetailLabel_, siteUrl_ + QStringLiteral("/faq")),
                            advance(onLineDetailLabel_, emailDetailLabel_->text()),
                            advance(onLineDetailLabel_, onLineDetailLabel_->text())});
    // A widest text of 200 gives 264, raised to 270; 300 gives 364; 400 gives 464, cut to 388.
    const int r = std::clamp(std::max(t, d) + 64, 270, 388);
    rightWidget_->setMinimumWidth(r);
    const int b = r + l + 54;
    const int h = advance(titleLabel_, titleLabel_->text()) + 68;
    // 520 is the footer label's maximum width. A longer hint wraps, so the footer asks for 579 at
    // most.
    const int m = std::min(advance(techQuestLabel_, techQuestLabel_->text()), 520) + 59;
    // The footer's hint gets the room its text needs (a wrapped label asks
    // the layout for little), up to two lines' worth.
    techQuestLabel_->setMinimumWidth(
        std::min(advance(techQuestLabel_, techQuestLabel_->text()) / 2 + 24, 400));
    onLineLabel_->setMinimumHeight(QFontMetrics(onLineLabel_->font()).height() + 8);
    const int w = std::max({456, h, m, b});
    const QScreen* screen =
        this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const int available = screen != nullptr ? screen->availableGeometry().width() : 1920;
    // A 1920 pixel screen gives 1860, cut to 612. One of 600 gives 540, so the panel is at most
    // 568 wide there. The lower limit of 456 holds on narrower screens too.
    const int u = std::clamp(available - 60, 456, 612);
    const int width = std::max(456, std::min(u, w)) + 28;
    // Equal limits fix the width, and they are set before the height is measured.
    setMinimumWidth(width);
    setMaximumWidth(width);
    resize(width, height());
    if (QLayout* panelLayout = layout()) {
        // The last fit pinned the height. Both limits are lifted (16777215 is Qt's default
        // maximum) and the layout is recalculated before its hint is read, so the panel can shrink
        // as well as grow; then the height is pinned again.
        setMinimumHeight(0);
        setMaximumHeight(16777215);
        panelLayout->activate();
        const int fitted = panelLayout->sizeHint().height();
        setMinimumHeight(fitted);
        setMaximumHeight(fitted);
        resize(width, fitted);
    }
}
