/*
 * Shows one notice chosen by message code, with its values filled in. setMsgCode does most of the
 * work: it translates the text, measures it and then either keeps the small card built by the
 * constructor or widens every part for a long text. It must run before the dialog is shown, since
 * the constructor sets no text. The OK button can also lead on to the sign-in, depending on the
 * stored code.
 */
#include "ui/dialogs/testNotification.h"

#include <algorithm>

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
// The card of a long sentence.
constexpr int kWideCardWidth = 440;
constexpr int kWideMessageWidth = 400;
constexpr int kWideMessageMaxHeight = 320;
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
    // This path bypasses onOkBtnClicked, so closing the notice this way doesn't start the sign-in.
    connect(closeBtn_, &QPushButton::clicked, this, &QDialog::close);
    connect(okBtn_, &QPushButton::clicked, this, &testNotification::onOkBtnClicked);
}

void testNotification::setMsgCode(int code, const QStringList& args) {
    titleLabel_->setText(teskarText("提示"));
    setWindowTitle(titleLabel_->text());
    okBtn_->setText(teskarText("知道了"));
    msgCode_ = code;
    msgArgs_ = args;
    const char* source = noticeSourceText(code);
    // A code without text gives an empty label, and the layout still runs. The values go in after
    // the translation, because the key with its placeholders is what gets looked up.
    contentLabel_->setText(source != nullptr ? fillArgs(teskarText(source), args) : QString());
    fitWidgetWidthToText(okBtn_, 20);
    // The constructor's limit of 200 x 80 would clamp the label, and a text that is too tall would
    // then seem to fit. Raising the limit first lets the real height show.
    contentLabel_->setMaximumSize(kWideMessageWidth, kWideMessageMaxHeight);
    fitLabelToText(contentLabel_, kMessageBoxWidth, kWideMessageMaxHeight, false);
    // The label's own wrapping has the last word: a sentence whose words
    // break into more lines than measured goes to the wide card too.
    const bool fitsTheBox =
        contentLabel_->height() <= kMessageBoxHeight &&
        (!contentLabel_->wordWrap() ||
         contentLabel_->heightForWidth(contentLabel_->width()) <= contentLabel_->height());
    // Both tests must pass. A label fitted to 200 x 64 is within the 80 pixels, but if its own
    // wrapping needs 80 at that width, the last line would be cut, so it goes to the wide card.
    if (fitsTheBox) {
        contentLabel_->setMaximumSize(kMessageBoxWidth, kMessageBoxHeight);
        // Centres the label in the band y 40..120, right above the button. A label of 160 x 40
        // lands at (35, 60).
        contentLabel_->move((kCardWidth - contentLabel_->width()) / 2,
                            (kMessageBoxHeight - contentLabel_->height()) / 2 + 40);
        okBtn_->move((kCardWidth - okBtn_->width()) / 2, 120);
    } else {
        // The label's own wrapping decides the height: a rule or a path is
        // one long word that the measuring of short sentences breaks
        // differently.
        contentLabel_->setWordWrap(true);
        // AlignLeading starts the lines at the reading side, so they begin at the right in a
        // right-to-left layout.
        contentLabel_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        // The taller of the label's layout and the font's own wrapping: the
        // two break scripts without spaces (Myanmar) differently.
        const int wrappedHeight =
            std::max(contentLabel_->heightForWidth(kWideMessageWidth),
                     contentLabel_->fontMetrics()
                         .boundingRect(QRect(0, 0, kWideMessageWidth, kWideMessageMaxHeight * 4),
                                       Qt::TextWordWrap | Qt::AlignLeft, contentLabel_->text())
                         .height());
        contentLabel_->resize(kWideMessageWidth, std::min(wrappedHeight, kWideMessageMaxHeight));
        // Lets the user select and copy a rule or command. A left press on the text now selects
        // instead of dragging the window.
        contentLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Top to bottom: 45 to the text, the text, 15, the button, 17 below. With a text of 120
        // and a button of 23 the card is 220 high and the window 460 x 240, which keeps the
        // 10-pixel margin around the card.
        const int cardHeight = 45 + contentLabel_->height() + 15 + okBtn_->height() + 17;
        resize(kWideCardWidth + 20, cardHeight + 20);
        card_->setGeometry(10, 10, kWideCardWidth, cardHeight);
        titleLabel_->setGeometry(0, 0, kWideCardWidth, 30);
        line_->setGeometry(0, 31, kWideCardWidth, 1);
        closeBtn_->move(kWideCardWidth - 30, 5);
        contentLabel_->move((kWideCardWidth - contentLabel_->width()) / 2, 45);
        okBtn_->move((kWideCardWidth - okBtn_->width()) / 2, 45 + contentLabel_->height() + 15);
    }
    layOutForDirection(this);
}

// Replaces all placeholders in one pass, so a value that itself contains "%2" is left as it is;
// chained QString::arg calls would replace it again. Just one digit is read: "%12" means value 1
// followed by "2". A "%0", a number without a value and a lone "%" stay in the text.
QString testNotification::fillArgs(const QString& text, const QStringList& args) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            const int n = text.at(i + 1).digitValue();
            if (n >= 1 && n <= args.size()) {
                // Values are paths, commands and rules: left to right, kept
                // whole inside a right-to-left sentence (a directional
                // isolate around each).
                out += QChar(0x2066);
                out += args.at(n - 1);
                out += QChar(0x2069);
                // Skips the digit; the loop's own step then moves past it.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Returns the text as displayed, including the invisible isolate characters around each filled-in
// value, so a comparison with the plain value has to allow for them.
QString testNotification::messageText() const {
    return contentLabel_->text();
}

void testNotification::onOkBtnClicked() {
    // Copied before accept(), so the test below doesn't read a member after the dialog has been
    // closed. Accepting first also takes the notice away before the sign-in opens.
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
