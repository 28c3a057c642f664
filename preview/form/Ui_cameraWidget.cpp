/*
 * Builds the preview window's widget tree by hand, without layouts: small factory helpers create,
 * name and place a child, and setupUi calls them from the picture upwards. Creation order matters
 * twice: a parent must exist before its children, and a later sibling is stacked above an earlier
 * one, which keeps the overlays over the picture. The pointers go into the form's public members,
 * and retranslateUi runs last because it dereferences two of them. This code connects no signals
 * and hides nothing, so behaviour and initial visibility are left to the caller.
 */
#include "preview/form/Ui_cameraWidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include "localmedia/playlist/LocalVideoSlider.h"
#include "localmedia/playlist/MaxPlayItemWidget.h"
#include "localmedia/playlist/PlaylistPanel.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "preview/menus/MyMenuWidget.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/CustomComboBox.h"
#include "ui/kit/OutlinedLabel.h"
#include "ui/kit/SliderLook.h"
#include "ui/kit/VCamSwitcherLabel.h"
#include "ui/kit/ozradragablewidget.h"

namespace {

// The negative vertical margin lets the handle stand 7 px above and below the 2 px groove; without
// it the handle would be held to the groove's own height.
const char kSmallSliderStyle[] =
    "QSlider { background: transparent; }"
    "QSlider::groove:horizontal { height: 2px; background: #888888; border-radius: 2px; }"
    "QSlider::sub-page:horizontal { background: #1E90FF; border-radius: 2px; }"
    "QSlider::add-page:horizontal { background: #888888; border-radius: 2px; }"
    "QSlider::handle:horizontal { background: white; border: 1px solid #999999; width: 5px;"
    " height: 10px; margin: -7px 0; border-radius: 3px; }";

// The handle overhangs the groove by 4 px on each side: 6 + 4 + 4 = 14 px, which is its 12 px body
// plus two 1 px borders.
const char kSeekBarStyle[] =
    "QSlider::groove:horizontal { border: none; height: 6px; background: #EAE8E8;"
    " border-radius: 2px; }"
    "QSlider::sub-page:horizontal { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
    " stop:0 #667eea, stop:1 #764ba2); border-radius: 2px; }"
    "QSlider::handle:horizontal { width: 12px; height: 12px; margin: -4px 0;"
    " border-radius: 6px; background: #f2f2f2; border: 1px solid #dddddd; }";

// These two sheets have no selector, so Qt applies them to the widget and its descendants alike. A
// child that needs another look must set its own sheet, as the icon labels and the sliders do.
const char kPopupPanelStyle[] = "background-color: rgba(255, 255, 255,255);\nborder-radius:3px";
const char kMenuPanelStyle[] = "background-color: #FFFFFF;\nborder-radius: 8px;\npadding: 5px 0;";

// Geometry is relative to the parent, and the parent owns the new widget, so callers must not
// delete it separately. The object name is also what selectors such as QLabel#fpsLabel match, so
// renaming a widget means changing its sheet too.
template <typename T>
T* make(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// The fixed y of 5 centres the 25 px button in the 35 px title bar (5 + 25 + 5). With handCursor
// false the button sets no cursor and uses its parent's.
QPushButton* titleButton(QWidget* parent, const char* name, int x, const char* image,
                         bool handCursor = true) {
    auto* button = make<QPushButton>(parent, name, x, 5, 25, 25);
    if (handCursor) {
        button->setCursor(Qt::PointingHandCursor);
    }
    button->setStyleSheet(titleBarButtonStyle(image));
    return button;
}

// Works on a copy of the widget's font, so the family is kept and the caller must pass the result
// to setFont. With bold false the existing weight is left as it is, not reset to normal.
QFont pointFont(QWidget* widget, int points, bool bold) {
    QFont font = widget->font();
    font.setPointSize(points);
    if (bold) {
        font.setWeight(QFont::Bold);
    }
    return font;
}

QSlider* smallSlider(QWidget* parent, const char* name, int x, int w, int value) {
    auto* slider = make<QSlider>(parent, name, x, 0, w, 22);
    slider->setCursor(Qt::PointingHandCursor);
    slider->setOrientation(Qt::Horizontal);
    // The maximum must be raised before the value is set: QSlider's default range ends at 99, so a
    // starting value of 100, as the microphone sliders use, would be clamped to 99.
    slider->setMaximum(100);
    slider->setValue(value);
    applyDirectionalSliderStyle(slider, QString::fromLatin1(kSmallSliderStyle));
    return slider;
}

// Without a background argument no colour is written, so one set by an ancestor's sheet still
// shows behind the icon. The image is centred and not repeated, so a picture smaller than the
// label is not tiled.
QString iconLabelStyle(const char* image, const char* background = nullptr) {
    QString style = QStringLiteral("background-image: url(%1);\n").arg(QLatin1String(image));
    if (background != nullptr) {
        style += QStringLiteral("background-color: %1;\n").arg(QLatin1String(background));
    }
    return style +
           QStringLiteral(
               "background-repeat: no-repeat;\nbackground-position: center;\nborder:none; ");
}

}  // namespace

// The hover and pressed rules set only the colour, so the picture stays visible over it. A pressed
// button is usually hovered as well; the pressed rule comes last so that it wins, giving alpha 120
// instead of 50.
QString titleBarButtonStyle(const char* image) {
    return QStringLiteral(
               "QPushButton\n{background-image: url(%1);\nbackground-repeat: "
               "no-repeat;\nbackground-position: center;\nborder:none; }\n"
               "QPushButton:hover \n{background-color: rgba(0, 0, 0, 50);}\n"
               "QPushButton:pressed{background-color: rgba(0, 0, 0, 120);}")
        .arg(QLatin1String(image));
}

// Call once per window, before using any member: a second call would add a second tree and
// overwrite the pointers to the first. Since there is no layout, resizing the window later does
// not move or resize these children.
void Ui_cameraWidget::setupUi(QWidget* window) {
    if (window->objectName().isEmpty()) {
        window->setObjectName(QStringLiteral("cameraWidget"));
    }
    window->resize(400, 855);
    window->setMinimumSize(0, 0);
    // The selector limits the black background to the window itself, so children do not inherit
    // it. It matches only while the object name is cameraWidget; a name set before setupUi is
    // kept.
    window->setStyleSheet(
        QStringLiteral("QWidget#cameraWidget\n{\nbackground-color: rgb(0,0,0);\n}"));

    // Created first so that later siblings stack above the picture. It fills the window below the
    // title bar: 35 + 820 = 855.
    dx11Widget = make<media::OzraScreenCastWidget>(window, "dx11Widget", 0, 35, 400, 820);
    dx11Widget->setMinimumSize(0, 0);
    // Black is set for the active, inactive and disabled groups, so losing focus or being disabled
    // does not change the widget's palette background.
    QPalette black;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole role :
             {QPalette::Button, QPalette::Base, QPalette::Window}) {
            black.setBrush(group, role, QBrush(Qt::black, Qt::SolidPattern));
        }
    }
    dx11Widget->setPalette(black);
    dx11Widget->setStyleSheet(QString());

    fpsLabel = make<QLabel>(window, "fpsLabel", 10, 38, 100, 30);
    fpsLabel->setFont(pointFont(fpsLabel, 9, true));
    fpsLabel->setStyleSheet(
        QStringLiteral("QLabel#fpsLabel\n{\nbackground-color: rgb(0, 0, "
                       "0);\ncolor:white;\nborder-radius:5px;\n}\n"));
    fpsLabel->setAlignment(Qt::AlignCenter);
    fpsLabel->setWordWrap(true);

    // The bar is wider than the 400 px window, which clips the rest; closeBtn ends at 375 + 25 =
    // 400, the window's initial right edge. WA_StyledBackground makes Qt paint the sheet's
    // background on a QWidget subclass.
    widget = make<ozradragablewidget>(window, "widget", 0, 0, 571, 35);
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    closeBtn = titleButton(widget, "closeBtn", 375, ":/images/share/close.png");
    // A duration of -1 lets Qt derive the display time from the text length; the 1000 used on
    // other widgets shows a tooltip for one second.
    closeBtn->setToolTipDuration(-1);
    // setStyleSheet replaces the sheet from titleButton entirely, so the picture has to be
    // repeated here. The hover colour becomes red, and with no pressed rule it stays red while the
    // button is held down.
    closeBtn->setStyleSheet(QStringLiteral(
        "QPushButton\n{background-image: url(:/images/share/close.png);\nbackground-repeat: "
        "no-repeat;\nbackground-position: center;\nborder:none; }\nQPushButton:hover "
        "\n{background-color: rgb(251, 115, 115);}"));
    maxBtn = titleButton(widget, "maxBtn", 350, ":/images/share/max.png");
    maxBtn->setToolTipDuration(1000);
    minBtn = titleButton(widget, "minBtn", 325, ":/images/share/min.png");
    minBtn->setToolTipDuration(1000);
    liveStatusLabel = make<VCamSwitcherLabel>(widget, "liveStatusLabel", 2, 5, 74, 25);
    liveStatusLabel->setCursor(Qt::PointingHandCursor);
    liveStatusLabel->setStyleSheet(
        QStringLiteral("background-image: url(:/images/camera/notlive.png);"));
    pinTopBtn = titleButton(widget, "pinTopBtn", 275, ":/images/camera/unpin.svg");
    volumeLabel = make<ClickableLabel>(widget, "volumeLabel", 255, 5, 25, 25);
    volumeLabel->setCursor(Qt::PointingHandCursor);
    volumeLabel->setToolTipDuration(-1);
    volumeLabel->setStyleSheet(QStringLiteral("\nborder:none; "));
    // Shares the slot at x 350 with maxBtn and, being created later, covers it whenever both are
    // visible.
    normalBtn = titleButton(widget, "normalBtn", 350, ":/images/camera/1122.svg", false);
    castSubFuncBtn =
        titleButton(widget, "castSubFuncBtn", 300, ":/images/camera/settings.png", false);
    // The base sheet is built again because setStyleSheet replaces rather than appends. The extra
    // rule removes the arrow Qt draws on a button that has a menu.
    castSubFuncBtn->setStyleSheet(titleBarButtonStyle(":/images/camera/settings.png") +
                                  QStringLiteral("\nQPushButton::menu-indicator { image: none; }"));
    // Lies over liveStatusLabel (x 29 to 61 within 2 to 76) with a transparent background, so the
    // badge picture shows through. The two are siblings: a click the text ignores goes to the
    // title bar, not to the badge below.
    changeResLabel = make<QLabel>(widget, "changeResLabel", 29, 5, 32, 25);
    changeResLabel->setFont(pointFont(changeResLabel, 9, false));
    changeResLabel->setStyleSheet(QStringLiteral("color: white;\nbackground: transparent;"));
    changeResLabel->setAlignment(Qt::AlignCenter);
    micVolumeLabel = make<ClickableLabel>(widget, "micVolumeLabel", 225, 5, 25, 25);
    micVolumeLabel->setCursor(Qt::PointingHandCursor);
    micVolumeLabel->setStyleSheet(iconLabelStyle(":/images/camera/micLogo.svg"));
    micVolumeLabel->setAlignment(Qt::AlignCenter);

    label16_9 = make<OutlinedLabel>(window, "label16_9", 340, 38, 50, 25);
    label16_9->setWordWrap(true);
    label16_9->setFont(pointFont(label16_9, 9, true));
    label16_9->setStyleSheet(QStringLiteral("background-color:transparent;"));
    label16_9->setAlignment(Qt::AlignCenter);

    // Placed just under the title bar and created after label16_9, whose area it covers while
    // shown.
    volumeControlWidget = make<QWidget>(window, "volumeControlWidget", 210, 38, 185, 22);
    volumeControlWidget->setAttribute(Qt::WA_StyledBackground);
    volumeControlWidget->setStyleSheet(
        QStringLiteral("background-color: rgba(255, 255, 255, 255);\nborder-radius:3px"));
    volumeControlLabel =
        make<ClickableLabel>(volumeControlWidget, "volumeControlLabel", 2, 0, 22, 22);
    volumeControlLabel->setCursor(Qt::PointingHandCursor);
    volumeControlLabel->setToolTipDuration(1000);
    volumeControlLabel->setStyleSheet(iconLabelStyle(":/images/camera/volume.svg"));
    volumeControlLabel->setAlignment(Qt::AlignCenter);
    // The slider ends at 25 + 125 = 150, exactly where the value label begins.
    volumeSlider = smallSlider(volumeControlWidget, "volumeSlider", 25, 125, 50);
    volueValueLabel = make<QLabel>(volumeControlWidget, "volueValueLabel", 150, 0, 31, 22);
    volueValueLabel->setFont(pointFont(volueValueLabel, 9, false));
    volueValueLabel->setStyleSheet(
        QStringLiteral("background-color: rgba(255, 255, 255, 0);\ncolor: rgb(84, 84, 84);"));
    volueValueLabel->setAlignment(Qt::AlignCenter);

    localFilevVideoPlayInfoWidget =
        make<QWidget>(window, "localFilevVideoPlayInfoWidget", 0, 749, 400, 101);
    localFilevVideoPlayInfoWidget->setStyleSheet(QStringLiteral("background-color:transparent"));
    // Positions below are relative to this bar: a button at y 70 sits at 749 + 70 = 819 in the
    // window.
    QWidget* bar = localFilevVideoPlayInfoWidget;
    localFilePreVideoBtn = make<QPushButton>(bar, "localFilePreVideoBtn", 5, 70, 30, 30);
    localFileNextVideoBtn = make<QPushButton>(bar, "localFileNextVideoBtn", 60, 70, 30, 30);
    localFilePauseBtn = make<QPushButton>(bar, "localFilePauseBtn", 30, 70, 30, 30);
    for (QPushButton* button : {localFilePreVideoBtn, localFileNextVideoBtn, localFilePauseBtn}) {
        button->setCursor(Qt::PointingHandCursor);
    }
    localFileVideoTimeIndicatorLabel =
        make<QLabel>(bar, "localFileVideoTimeIndicatorLabel", 90, 70, 200, 30);
    localFileVideoTimeIndicatorLabel->setStyleSheet(QStringLiteral("color:rgb(255,255,255)"));
    horizontalSlider = make<localmedia::LocalVideoSlider>(bar, "horizontalSlider", 0, 30, 391, 20);
    horizontalSlider->setCursor(Qt::PointingHandCursor);
    horizontalSlider->setOrientation(Qt::Horizontal);
    horizontalSlider->setStyleSheet(QString::fromLatin1(kSeekBarStyle));
    // Playing time runs from left to right in every language: the seek bar
    // is not mirrored (its seek target is measured from the left end).
    horizontalSlider->setLayoutDirection(Qt::LeftToRight);
    localFileVideoListBtn = make<QPushButton>(bar, "localFileVideoListBtn", 350, 70, 41, 23);
    localFileVideoListBtn->setCursor(Qt::PointingHandCursor);

    // Flush with the initial right edge (249 + 151 = 400) and ending at y 661, clear of the
    // playback bar that starts at 749.
    videoListWidget =
        make<localmedia::PlaylistPanel>(window, "videoListWidget", 249, 140, 151, 521);
    menuWidget = make<MyMenuWidget>(window, "menuWidget", 80, 280, 120, 80);
    menuWidget->setStyleSheet(QString::fromLatin1(kMenuPanelStyle));
    maxVideoListItemMenuWidget =
        make<localmedia::MaxPlayItemWidget>(window, "maxVideoListItemMenuWidget", 90, 160, 120, 80);
    maxVideoListItemMenuWidget->setStyleSheet(QString::fromLatin1(kMenuPanelStyle));
    comboBox = make<QComboBox>(maxVideoListItemMenuWidget, "comboBox", 20, 30, 81, 22);

    // Holds three 22 px rows at y 10, 42 and 74, with 10 px between them and at both ends: 74 + 22
    // + 10 = 106. Adding a row means enlarging the panel by 32. The device list is the top row
    // although it is created last.
    micSettingWidget = make<QWidget>(window, "micSettingWidget", 10, 40, 231, 106);
    micSettingWidget->setAttribute(Qt::WA_StyledBackground);
    micSettingWidget->setStyleSheet(QString::fromLatin1(kPopupPanelStyle));
    micVolumeCtrWidget = make<QWidget>(micSettingWidget, "micVolumeCtrWidget", 0, 42, 225, 22);
    micVolumeCtrWidget->setStyleSheet(QString::fromLatin1(kPopupPanelStyle));
    micVolumeCtrLabel = make<ClickableLabel>(micVolumeCtrWidget, "micVolumeCtrLabel", 2, 0, 22, 22);
    micVolumeCtrLabel->setCursor(Qt::PointingHandCursor);
    micVolumeCtrLabel->setStyleSheet(
        iconLabelStyle(":/images/camera/micLogo.svg", "rgba(255, 255, 255,200)"));
    micVolumeCtrLabel->setAlignment(Qt::AlignCenter);
    micVolumeSlider = smallSlider(micVolumeCtrWidget, "micVolumeSlider", 25, 161, 100);
    micVolumeValueLabel = make<QLabel>(micVolumeCtrWidget, "micVolumeValueLabel", 190, 0, 31, 22);
    micNoiseWidget = make<QWidget>(micSettingWidget, "micNoiseWidget", 0, 74, 225, 22);
    micNoiseWidget->setStyleSheet(QString::fromLatin1(kPopupPanelStyle));
    micNoiseCtrLabel = make<ClickableLabel>(micNoiseWidget, "micNoiseCtrLabel", 2, 0, 22, 22);
    micNoiseCtrLabel->setCursor(Qt::PointingHandCursor);
    micNoiseCtrLabel->setStyleSheet(iconLabelStyle(":/images/camera/reduceMiceNoise.svg"));
    micNoiseSlider = smallSlider(micNoiseWidget, "micNoiseSlider", 25, 161, 100);
    micNoiseValueLabel = make<QLabel>(micNoiseWidget, "micNoiseValueLabel", 190, 0, 31, 22);
    micListsWidget = make<QWidget>(micSettingWidget, "micListsWidget", 0, 10, 225, 22);
    micListsWidget->setStyleSheet(
        QStringLiteral("background-color: rgba(255, 255, 255, 126);\nborder-radius:3px"));
    micListsCmb = make<CustomComboBox>(micListsWidget, "micListsCmb", 5, 0, 185, 22);
    QFont comboFont = micListsCmb->font();
    comboFont.setPointSize(8);
    comboFont.setUnderline(false);
    micListsCmb->setFont(comboFont);
    // An empty sheet clears only the combo box's own; the rules of micListsWidget and
    // micSettingWidget still reach it.
    micListsCmb->setStyleSheet(QString());

    retranslateUi(window);
}

// Safe to repeat after a language change, but only once setupUi has filled the members, which are
// null until then. If no translation is found, translate returns the source text, so the Chinese
// strings appear as they stand.
void Ui_cameraWidget::retranslateUi(QWidget*) {
    volumeLabel->setToolTip(QCoreApplication::translate("cameraWidget", "扬声器设置"));
    micVolumeLabel->setToolTip(QCoreApplication::translate("cameraWidget", "麦克风设置"));
}
