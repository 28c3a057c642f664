/*
 * Builds the main window's widget tree at fixed pixel positions and fills in its first texts.
 * setupForm works from the outside in, keeps each widget in a member pointer and ends with
 * retranslateForm, which writes to labels that must exist by then. The helpers share one rule: the
 * object name is set first, because the style sheets select widgets by that name. Qt's
 * parent-child ownership deletes the widgets along with the window, so nothing here is freed by
 * hand.
 */
#include "shell/mainwindow/MainForm.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/kit/ClickableLabel.h"
#include "ui/kit/ClickableWidget.h"
#include "ui/kit/HoverLabel.h"
#include "ui/kit/HoverWidget.h"
#include "ui/kit/roundbutton.h"

namespace shell {
namespace {

// A child of `parent` with its object name and geometry.
template <typename W>
W* place(QWidget* parent, const char* name, int x, int y, int w, int h) {
    // W needs a constructor that takes only the parent. The position is relative to that parent,
    // so moving a container moves its contents with it. The name is set here so that own() can be
    // called on the result at once.
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// A style that applies to the named widget only: the form's widgets carry
// backgrounds and borders that must not spread to their children.
QString own(const QWidget* widget, const QString& declarations) {
    // The name is read at the time of the call: a widget without a name, or renamed later, would
    // not match its own rule. For widget_4 the result is "#widget_4 { background-color: white;
    // border: none; }". Since setStyleSheet replaces the whole sheet, a second own() on the same
    // widget must repeat the declarations it wants to keep.
    return QStringLiteral("#%1 { %2 }").arg(widget->objectName(), declarations);
}

// Changes a copy of the widget's present font, so family, weight and the rest stay as they were.
void setPointSize(QWidget* widget, int points) {
    QFont font = widget->font();
    font.setPointSize(points);
    widget->setFont(font);
}

// Starts from the application's default font, not from a widget's. Where the named family is not
// installed, Qt picks a substitute, and the width of a caption can then change.
QFont captionFont(int points) {
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft YaHei UI")});
    font.setPointSize(points);
    font.setWeight(QFont::Bold);
    font.setKerning(true);
    return font;
}

// The line is as thick as its geometry, 1 pixel, and takes its colour from the style sheet's
// background; changing the frame's palette would not recolour it.
QFrame* separator(QWidget* parent, const char* name, int x, int y, int w) {
    auto* line = place<QFrame>(parent, name, x, y, w, 1);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(own(line, QStringLiteral("background-color: #E0E0E0; border: none;")));
    return line;
}

QString titleButtonStyle(const QPushButton* button, const QString& picture,
                         const QString& hoverColour) {
    // The order of the rules matters: a pressed button is also hovered, both rules weigh the same,
    // and the later one wins. One arg() call fills all three uses of %1.
    return QStringLiteral(
               "#%1 { image: url(%2); border: none; background-color: transparent; }"
               "#%1:hover { background-color: %3; }"
               "#%1:pressed { background-color: rgba(0, 0, 0, 120); }")
        .arg(button->objectName(), picture, hoverColour);
}

// The network rows of the Wi-Fi page: underlined blue values on the right.
QLabel* networkValue(QWidget* parent, const char* name, int y) {
    // Only the y position varies. Each value ends at x = 60 + 271 = 331 and is right-aligned, so
    // the values form a column whatever their length.
    auto* label = place<QLabel>(parent, name, 60, y, 271, 16);
    QFont font = label->font();
    font.setPointSize(8);
    font.setUnderline(true);
    label->setFont(font);
    label->setStyleSheet(own(label, QStringLiteral("color: rgb(57, 175, 253);")));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

ClickableLabel* helpLink(QWidget* parent, const char* name, int x, int y, int w) {
    // The text is centred in the given width, so a longer or shorter translation spreads evenly to
    // both sides.
    auto* link = place<ClickableLabel>(parent, name, x, y, w, 16);
    setPointSize(link, 8);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(own(link, QStringLiteral("color: rgb(0, 119, 255);")));
    link->setAlignment(Qt::AlignCenter);
    return link;
}

// One numbered step of the cable page: the number in a circle, a bold title
// and a wrapped description.
void stepRow(QWidget* parent, const char* rowName, int y, const char* numberName,
             const char* titleName, const char* textName, QWidget** row, QLabel** number,
             QLabel** title, QLabel** text) {
    *row = place<QWidget>(parent, rowName, 0, y, 351, 60);
    *number = place<QLabel>(*row, numberName, 10, 15, 30, 30);
    (*number)->setAlignment(Qt::AlignCenter);
    (*number)->setStyleSheet(own(*number, QStringLiteral("background-color: rgb(239, 246, 255); "
                                                         "border: 1px solid rgb(196, 233, 254); "
                                                         "color: rgb(2, 132, 199); "
                                                         "border-radius: 15px;")));
    *title = place<QLabel>(*row, titleName, 50, 5, 291, 15);
    (*title)->setStyleSheet(own(*title, QStringLiteral("font-weight: bold;")));
    *text = place<QLabel>(*row, textName, 50, 25, 291, 30);
    (*text)->setWordWrap(true);
}

}  // namespace

// Meant to run once for a window, before anything uses the member pointers: a second call would
// build a second tree and redirect the pointers to it. Layouts size only the outer widgets, down
// to widget; everything inside that one has fixed coordinates and does not follow a resize.
void MainForm::setupForm(QMainWindow* window) {
    window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(890, 530);

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    verticalLayout_2 = new QVBoxLayout(centralwidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    // The margins turn the 890 x 530 window into an area of 870 x 510. The fixed positions below
    // count on that height: the status bar starts at 480 and is 30 high, which makes 510.
    verticalLayout_2->setContentsMargins(10, 10, 10, 10);
    widget_4 = new QWidget(centralwidget);
    widget_4->setObjectName(QStringLiteral("widget_4"));
    widget_4->setStyleSheet(
        own(widget_4, QStringLiteral("background-color: white; border: none;")));
    verticalLayout_2->addWidget(widget_4);
    verticalLayout = new QVBoxLayout(widget_4);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    widget = new QWidget(widget_4);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout->addWidget(widget);

    // Title bar.
    topWidget = place<QWidget>(widget, "topWidget", 0, 0, 871, 30);
    topWidget->setStyleSheet(
        own(topWidget, QStringLiteral("background-color: rgb(250, 250, 250);")));
    label_19 = place<QLabel>(topWidget, "label_19", 10, 5, 91, 20);
    setPointSize(label_19, 10);
    label_19->setCursor(Qt::PointingHandCursor);
    settingBtn = place<QPushButton>(topWidget, "settingBtn", 771, 0, 30, 30);
    settingBtn->setCursor(Qt::PointingHandCursor);
    settingBtn->setToolTipDuration(1000);
    // The picture is a background image here, drawn centred at its own size, and the hover and
    // pressed rules change only the colour behind it. The last rule removes the arrow that a push
    // button draws once it has a menu.
    settingBtn->setStyleSheet(QStringLiteral(
        "#settingBtn { background-image: url(:/images/main/3.png); background-position: center; "
        "background-repeat: no-repeat; border: none; background-color: transparent; }"
        "#settingBtn:hover { background-color: rgba(0, 0, 0, 50); }"
        "#settingBtn:pressed { background-color: rgba(0, 0, 0, 120); }"
        "#settingBtn::menu-indicator { image: none; width: 0px; }"));
    label_5 = place<QLabel>(topWidget, "label_5", 805, 10, 1, 12);
    label_5->setStyleSheet(
        own(label_5, QStringLiteral("background-image: url(:/images/main/sepLine.svg);")));
    minBtn = place<QPushButton>(topWidget, "minBtn", 810, 0, 30, 30);
    minBtn->setStyleSheet(titleButtonStyle(minBtn, QStringLiteral(":/images/share/min.png"),
                                           QStringLiteral("rgba(0, 0, 0, 50)")));
    closeBtn = place<QPushButton>(topWidget, "closeBtn", 840, 0, 30, 30);
    closeBtn->setStyleSheet(titleButtonStyle(closeBtn, QStringLiteral(":/images/share/close.png"),
                                             QStringLiteral("rgb(251, 115, 115)")));
    // userBtn and notloginBtn occupy the same rectangle, and notloginBtn, made later, lies on top.
    // Neither is hidden here, so code that shows one of them must hide the other.
    userBtn = place<roundbutton>(topWidget, "userBtn", 750, 5, 20, 20);
    userBtn->setCursor(Qt::PointingHandCursor);
    userBtn->setToolTipDuration(1000);
    notloginBtn = place<QPushButton>(topWidget, "notloginBtn", 750, 5, 20, 20);
    notloginBtn->setCursor(Qt::PointingHandCursor);
    notloginBtn->setStyleSheet(QStringLiteral(
        "#notloginBtn { border: none; border-radius: 15px; color: rgb(2, 132, 199); "
        "background-color: transparent; }"
        "#notloginBtn:hover { color: rgb(0, 90, 160); text-decoration: underline; }"));

    // Status bar.
    bottomWidget = place<QWidget>(widget, "bottomWidget", 0, 480, 871, 30);
    bottomWidget->setStyleSheet(
        own(bottomWidget, QStringLiteral("background-color: rgb(250, 250, 252);")));
    pcLogo = place<ClickableLabel>(bottomWidget, "pcLogo", 10, 5, 20, 20);
    pcLogo->setCursor(Qt::PointingHandCursor);
    techSupLabel = place<ClickableLabel>(bottomWidget, "techSupLabel", 33, 5, 151, 20);
    setPointSize(techSupLabel, 9);
    techSupLabel->setCursor(Qt::PointingHandCursor);
    versionLabel = place<QLabel>(bottomWidget, "versionLabel", 710, 5, 151, 20);
    versionLabel->setCursor(Qt::PointingHandCursor);
    versionLabel->setToolTipDuration(1000);
    versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    waittingLabel = place<QLabel>(bottomWidget, "waittingLabel", 170, 2, 421, 25);
    waittingLabel->setAlignment(Qt::AlignCenter);
    // Both lines are children of widget and are made after the bars, so they are drawn above them.
    // bottomLine covers the status bar's first pixel row at y = 480; topLine fills row 30, between
    // the title bar (rows 0 to 29) and the page body, which starts at 31.
    bottomLine = separator(widget, "bottomLine", 0, 480, 870);
    topLine = separator(widget, "topLine", 0, 30, 870);

    // Page body.
    widget_2 = place<QWidget>(widget, "widget_2", 0, 31, 871, 449);
    // The later background declaration overrides background-color. The gradient runs from the
    // bottom left corner to the top right one, as y grows downwards.
    widget_2->setStyleSheet(
        own(widget_2,
            QStringLiteral("background-color: rgb(250, 250, 250); "
                           "background: qlineargradient(x1:0, y1:1, x2:1, y2:0, stop:0 #F2EDF7, "
                           "stop:0.18 #F1EEF6, stop:0.38 #F0F0F6, stop:0.58 #EEF2F7, stop:0.78 "
                           "#EEF3F8, stop:1 #F4F4F4);")));

    // The right column. With the left one at x = 30 and both 401 wide, the columns cover 30 to 431
    // and 440 to 841, which leaves 30 pixels free on each side of the 871-wide body.
    widget_5 = place<QWidget>(widget_2, "widget_5", 440, 25, 401, 401);
    // Holds the white card with 10 pixels to spare all round: 10 + 381 + 10 = 401 and 10 + 121 +
    // 10 = 141. A child is clipped to its parent, so anything drawn around the card needs this
    // room.
    uploadShadowWidget = place<QWidget>(widget_5, "uploadShadowWidget", 0, 260, 401, 141);
    uploadWidget = place<QWidget>(uploadShadowWidget, "uploadWidget", 10, 10, 381, 121);
    uploadWidget->setStyleSheet(
        own(uploadWidget, QStringLiteral("background-color: white; border-radius: 10px;")));
    label_31 = place<QLabel>(uploadWidget, "label_31", 10, 5, 221, 31);
    label_31->setFont(captionFont(10));
    label_31->setStyleSheet(
        own(label_31, QStringLiteral("background-color: white; font-weight: bold;")));
    // The whole grey area is one control. Its labels are children of it, and the plain ones set no
    // cursor of their own, so they show the hand cursor too.
    browseLocalFileWidget =
        place<ClickableWidget>(uploadWidget, "browseLocalFileWidget", 10, 40, 351, 70);
    browseLocalFileWidget->setCursor(Qt::PointingHandCursor);
    browseLocalFileWidget->setStyleSheet(
        own(browseLocalFileWidget,
            QStringLiteral("background-color: rgb(243, 244, 246); border-radius: 14px;")));
    uploadLabel = place<QLabel>(browseLocalFileWidget, "uploadLabel", 20, 10, 51, 51);
    uploadLabel->setStyleSheet(
        own(uploadLabel, QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                        "stop:0 rgba(21, 95, 220, 255), stop:1 rgba(117, 156, "
                                        "255, 255)); border-radius: 9px;")));
    choseFrmPcLabel = place<QLabel>(browseLocalFileWidget, "choseFrmPcLabel", 90, 10, 211, 21);
    setPointSize(choseFrmPcLabel, 9);
    choseFrmPcLabel->setStyleSheet(own(choseFrmPcLabel, QStringLiteral("color: rgb(75, 85, 99);")));
    browseFrmLocalFileLabel =
        place<QLabel>(browseLocalFileWidget, "browseFrmLocalFileLabel", 90, 33, 221, 31);
    setPointSize(browseFrmLocalFileLabel, 8);
    browseFrmLocalFileLabel->setWordWrap(true);
    browseFrmLocalFileLabel->setStyleSheet(
        own(browseFrmLocalFileLabel, QStringLiteral("color: rgb(75, 85, 99);")));
    rightArrowLabel = place<HoverLabel>(browseLocalFileWidget, "rightArrowLabel", 315, 29, 18, 16);
    waittingCntLogoLabel = place<QLabel>(widget_5, "waittingCntLogoLabel", 70, 78, 260, 163);
    label_2 = place<QLabel>(widget_5, "label_2", 35, 20, 331, 20);
    label_2->setFont(captionFont(12));
    label_2->setStyleSheet(own(label_2, QStringLiteral("font-weight: bold;")));
    label_2->setAlignment(Qt::AlignCenter);

    // The same 10-pixel border as around the upload card: 10 + 381 + 10 = 401. Changing the size
    // of leftWidget means changing this one as well.
    leftShadowWidget = place<QWidget>(widget_2, "leftShadowWidget", 30, 25, 401, 401);
    leftWidget = place<QWidget>(leftShadowWidget, "leftWidget", 10, 10, 381, 381);
    leftWidget->setStyleSheet(
        own(leftWidget, QStringLiteral("background-color: white; border-radius: 16px;")));
    label = place<QLabel>(leftWidget, "label", 20, 6, 281, 31);
    label->setFont(captionFont(10));
    label->setStyleSheet(own(label, QStringLiteral("font-weight: bold;")));
    // The two buttons are placed symmetrically in the 381-wide card: 20 to 181 and 200 to 361,
    // with 20 pixels left at either edge.
    wifiBtnWidget = place<HoverWidget>(leftWidget, "wifiBtnWidget", 20, 40, 161, 41);
    wifiBtnWidget->setCursor(Qt::PointingHandCursor);
    wifiLogoLabel = place<QLabel>(wifiBtnWidget, "wifiLogoLabel", 14, 12, 18, 18);
    wifiLogoLabel->setStyleSheet(
        own(wifiLogoLabel, QStringLiteral("background: transparent; border: none;")));
    wifiwordLabel = place<QLabel>(wifiBtnWidget, "wifiwordLabel", 40, 3, 111, 35);
    wifiwordLabel->setWordWrap(false);
    cableBtnWidget = place<HoverWidget>(leftWidget, "cableBtnWidget", 200, 40, 161, 41);
    cableBtnWidget->setCursor(Qt::PointingHandCursor);
    cableLogoLabel = place<QLabel>(cableBtnWidget, "cableLogoLabel", 17, 12, 18, 18);
    cableLogoLabel->setStyleSheet(
        own(cableLogoLabel, QStringLiteral("background: transparent; border: none;")));
    cablewordLabel = place<QLabel>(cableBtnWidget, "cablewordLabel", 40, 3, 111, 35);
    cablewordLabel->setWordWrap(false);
    stackedWidget = place<QStackedWidget>(leftWidget, "stackedWidget", 15, 90, 360, 283);

    // Wi-Fi page.
    page = new QWidget();
    page->setObjectName(QStringLiteral("page"));
    widget_8 = place<QWidget>(page, "widget_8", 0, 0, 351, 145);
    widget_8->setStyleSheet(
        own(widget_8, QStringLiteral("border: 1px solid #D9E4F2; border-radius: 16px;")));
    wifiStep1Label = place<QLabel>(widget_8, "wifiStep1Label", 20, 15, 321, 35);
    wifiStep1Label->setWordWrap(true);
    wifiStep2Label = place<QLabel>(widget_8, "wifiStep2Label", 20, 58, 321, 35);
    wifiStep2Label->setWordWrap(true);
    wifiTipLogoLabel = place<QLabel>(widget_8, "wifiTipLogoLabel", 20, 110, 16, 16);
    wifiStep3Label = place<QLabel>(widget_8, "wifiStep3Label", 40, 100, 281, 35);
    wifiStep3Label->setWordWrap(true);
    wifiStep3Label->setStyleSheet(own(wifiStep3Label, QStringLiteral("color: rgb(2, 132, 199);")));
    wifiInfoWidget = place<QWidget>(page, "wifiInfoWidget", 0, 148, 351, 141);
    // With this attribute Qt paints a style sheet background on the widget, whichever sheet the
    // rule comes from.
    wifiInfoWidget->setAttribute(Qt::WA_StyledBackground);
    // The rows repeat every 36 pixels: lines at 36, 72 and 108, texts at 10, 46 and 82. A further
    // row would have to keep that step and push down the help link, which sits at 116 below the
    // last line.
    line = separator(wifiInfoWidget, "line", 0, 36, 361);
    line_2 = separator(wifiInfoWidget, "line_2", 0, 72, 361);
    line_3 = separator(wifiInfoWidget, "line_3", 0, 108, 361);
    label_9 = place<QLabel>(wifiInfoWidget, "label_9", 27, 10, 21, 16);
    devNameLabel = networkValue(wifiInfoWidget, "devNameLabel", 10);
    label_11 = place<QLabel>(wifiInfoWidget, "label_11", 27, 46, 21, 16);
    ipAddressTxtLabel = networkValue(wifiInfoWidget, "ipAddressTxtLabel", 46);
    label_13 = place<QLabel>(wifiInfoWidget, "label_13", 27, 82, 31, 16);
    networkNameTxtLabel = networkValue(wifiInfoWidget, "networkNameTxtLabel", 82);
    wifiQuestionLogoLabel = place<QLabel>(wifiInfoWidget, "wifiQuestionLogoLabel", 90, 116, 16, 16);
    wifiHyperLinkLabel = helpLink(wifiInfoWidget, "wifiHyperLinkLabel", 120, 116, 151);
    // The page was created without a parent, and the stack takes ownership of it here. The order
    // of the addWidget calls sets the indexes: page is 0 and page_2 is 1.
    stackedWidget->addWidget(page);

    // Cable page.
    page_2 = new QWidget();
    page_2->setObjectName(QStringLiteral("page_2"));
    widget_11 = place<QWidget>(page_2, "widget_11", 0, 10, 351, 281);
    downAppWidget = place<QWidget>(widget_11, "downAppWidget", 0, 0, 351, 40);
    downAppWidget->setStyleSheet(own(downAppWidget, QStringLiteral("border: 1px solid #D9E4F2;")));
    openAppOnPhoneLabel = place<QLabel>(downAppWidget, "openAppOnPhoneLabel", 20, 10, 241, 21);
    setPointSize(openAppOnPhoneLabel, 8);
    openAppOnPhoneLabel->setStyleSheet(
        own(openAppOnPhoneLabel, QStringLiteral("color: rgb(102, 102, 102);")));
    downloadLogoLabel = place<ClickableLabel>(downAppWidget, "downloadLogoLabel", 290, 7, 51, 25);
    downloadLogoLabel->setCursor(Qt::PointingHandCursor);
    downloadLogoLabel->setStyleSheet(
        own(downloadLogoLabel, QStringLiteral("background-color: rgb(239, 246, 255); "
                                              "color: rgb(2, 132, 199); border-radius: 5px; "
                                              "border: 1px solid rgb(219, 234, 254);")));
    // The rows are 60 high and follow each other without a gap at 50, 110 and 170, so the last
    // ends at 230, above the help link at 250. The pointers are filled in the order row, number,
    // title, text; the last three have the same type, so the compiler would not notice a swap.
    stepRow(widget_11, "widget_12", 50, "label_18", "connectWithWireLabel",
            "cntPcAndPhoneWithWireLabel", &widget_12, &label_18, &connectWithWireLabel,
            &cntPcAndPhoneWithWireLabel);
    stepRow(widget_11, "widget_13", 110, "label_22", "startUsingLabel", "autoCastLabel", &widget_13,
            &label_22, &startUsingLabel, &autoCastLabel);
    stepRow(widget_11, "widget_14", 170, "label_25", "closeCastLabel", "closeCastInfoLabel",
            &widget_14, &label_25, &closeCastLabel, &closeCastInfoLabel);
    wifiHyperLinkLabel_2 = helpLink(widget_11, "wifiHyperLinkLabel_2", 100, 250, 161);
    wifiQuestionLogoLabel_2 = place<QLabel>(widget_11, "wifiQuestionLogoLabel_2", 75, 248, 16, 16);
    stackedWidget->addWidget(page_2);

    // Lies along the bottom edge of the body, as 443 + 6 = 449 is the body's height, and is made
    // after the columns so that it is drawn above them.
    progressBar = place<QProgressBar>(widget_2, "progressBar", 0, 443, 870, 6);
    setPointSize(progressBar, 6);
    progressBar->setValue(0);
    progressBar->setAlignment(Qt::AlignCenter);
    progressBar->setTextVisible(true);
    // An explicit hide() outlasts the showing of the window, so the bar stays out of sight until
    // something calls show() on it.
    progressBar->hide();

    // The page is used with the mouse; no button takes the keyboard focus,
    // so the window itself sees every key (and swallows the space key).
    for (QPushButton* button :
         {settingBtn, minBtn, closeBtn, notloginBtn, static_cast<QPushButton*>(userBtn)}) {
        // A new push button has to join this list, or it keeps its default policy, can take the
        // focus and then reacts to the space key itself. userBtn is cast because a braced list
        // needs a single pointer type.
        button->setFocusPolicy(Qt::NoFocus);
    }
    window->setCentralWidget(centralwidget);
    // Index 0 is the Wi-Fi page, so that is the page a new window opens with.
    stackedWidget->setCurrentIndex(0);
    // Has to come after all the labels are made, since it uses their pointers unchecked.
    retranslateForm(window);
}

// Sets texts only and creates nothing, so it can run again after a change of language. It needs
// setupForm to have run first.
void MainForm::retranslateForm(QMainWindow* window) {
    auto text = [](const char* source) {
        // Translations are looked up under the context "MainWindow", not under this class's name.
        // A text without a translation comes back unchanged.
        return QCoreApplication::translate("MainWindow", source);
    };
    // Goes first because the window title is read back from this label.
    label_19->setText(text("Morvane"));
    // The window is known by the name its title bar shows.
    window->setWindowTitle(label_19->text());
    // The full-width colon is part of the lookup key, so a translation must be filed under exactly
    // this text. translate() reads the source as UTF-8, and the file has to be saved that way.
    label_9->setText(text("PC："));
    label_11->setText(text("IP："));
    label_13->setText(text("WIFI："));
    label_18->setText(text("1"));
    label_22->setText(text("2"));
    label_25->setText(text("3"));
}

}  // namespace shell
