/*
 * Builds the frameless settings window in code and keeps its controls in step with the
 * process-wide settings in both directions. Loading copies the settings into the controls. A
 * microphone choice or a released slider writes back at once and is announced on the hub, while
 * the camera default, picture choices and check boxes wait for closeEvent, which reads the
 * controls, saves and signals. Signal blockers keep changes made by the program from being taken
 * for the user's. Texts come first, then the fitting to their widths, then the layout for the
 * reading direction.
 */
#include "ui/settings/SettingWidget.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShowEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextEdit>
#include <QTimer>

#include "media/camera/CameraLibrary.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/SessionFlags.h"
#include "shell/hub/MicrophoneGain.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/CustomComboBox.h"
#include "ui/kit/DirectionLayout.h"
#include "ui/kit/DropShadow.h"
#include "ui/kit/SliderLook.h"
#include "ui/kit/SwitchBgImgBtn.h"
#include "ui/kit/TeskarText.h"
#include "ui/kit/TextFitting.h"
#include "ui/kit/TogglerButton.h"
#include "ui/settings/LanguageSettingPage.h"
#include "ui/settings/SwitchModeWidget.h"

namespace {

// Length of the name, text and key arrays in buildShortcutPage and setTexts, which are walked
// together; a ninth shortcut needs an entry in each of them.
constexpr int kShortcutRows = 8;

// The negative margin lets the handle stand out of the thin groove: 2 pixels of groove plus 4
// above and 4 below make its height of 10.
const char kSliderStyle[] =
    "QSlider::groove:horizontal { height: 2px; background: #888888; }"
    "QSlider::sub-page:horizontal { background: #1E90FF; }"
    "QSlider::handle:horizontal { background: white; border: 1px solid #999999; width: 5px; "
    "height: 10px; margin: -4px 0; }";

// Keeps a slider's value where it was when pressed and moves it by the drag
// distance only: a click on the groove does not jump, a drag of d pixels adds
// (range / span) * d.
class NoJumpSliderFilter : public QObject {
public:
    // The slider becomes the filter's parent, so the filter is deleted with it and slider_ cannot
    // outlive its target. This is why the window can create filters without keeping a pointer to
    // them.
    explicit NoJumpSliderFilter(QAbstractSlider* slider) : QObject(slider), slider_(slider) {
        slider->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != slider_) {
            return QObject::eventFilter(watched, event);
        }
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() != Qt::LeftButton) {
                    return QObject::eventFilter(watched, event);
                }
                // The drag is measured from this point and this value. Returning true keeps the
                // press from QSlider, whose own handling could page or jump to the pointer. The
                // grab keeps move events coming when the pointer leaves the slider.
                pressX_ = static_cast<int>(std::round(mouse->position().x()));
                pressY_ = static_cast<int>(std::round(mouse->position().y()));
                pressValue_ = slider_->value();
                pressed_ = true;
                slider_->setSliderDown(true);
                slider_->grabMouse();
                event->accept();
                return true;
            }
            // The second press of a quick double click arrives as this event, and by default a
            // widget treats it like a press. Consuming it keeps QSlider from moving the value.
            case QEvent::MouseButtonDblClick:
                event->accept();
                return true;
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                const bool release = event->type() == QEvent::MouseButtonRelease;
                // Moves without a left press before them, and releases of another button during a
                // drag, are left to the normal handling and do not end the drag.
                if (!pressed_ || (release && mouse->button() != Qt::LeftButton)) {
                    return QObject::eventFilter(watched, event);
                }
                // The value is worked out from the press position and not from the last move, so
                // rounding errors do not add up over a long drag. The release runs through here
                // too and sets the final position.
                const int value = valueAt(mouse->position());
                if (value != slider_->value()) {
                    slider_->setValue(value);
                }
                if (release) {
                    // The order matters: setSliderDown(false) emits sliderReleased, on which the
                    // window stores the value and passes it to the hub. By then the final value is
                    // set and the mouse is free again.
                    pressed_ = false;
                    if (QWidget::mouseGrabber() == slider_) {
                        slider_->releaseMouse();
                    }
                    slider_->setSliderDown(false);
                }
                return true;
            }
            default:
                return QObject::eventFilter(watched, event);
        }
    }

private:
    int valueAt(const QPointF& position) const {
        const int range = slider_->maximum() - slider_->minimum();
        // With minimum and maximum equal there is nothing to drag, so the value stays.
        if (range < 1) {
            return slider_->value();
        }
        QStyleOptionSlider option;
        option.initFrom(slider_);
        option.orientation = slider_->orientation();
        const int handle = slider_->style()->pixelMetric(QStyle::PM_SliderLength, &option, slider_);
        const bool horizontal = slider_->orientation() == Qt::Horizontal;
        // The handle's leading edge can only travel the slider's length less the handle's own
        // length. The lower bound of 1 prevents a division by zero when the slider is no longer
        // than its handle.
        const int span = std::max(1, (horizontal ? slider_->width() : slider_->height()) - handle);
        // Positive means towards a higher value: to the right when horizontal, upwards when
        // vertical, where the subtraction is reversed because y grows downwards. The next test
        // flips the sign for a slider that runs the other way.
        double delta =
            horizontal ? std::round(position.x()) - pressX_ : pressY_ - std::round(position.y());
        if (horizontal ? !dragRightRaises(slider_) : slider_->invertedAppearance()) {
            delta = -delta;
        }
        // With a range of 100 and a span of 140 pixels, a drag of 28 pixels gives 100 / 140 * 28 =
        // 20 steps. From a pressed value of 90 that makes 110, which the clamp brings back to 100.
        const long step = std::lround(static_cast<double>(range) / span * delta);
        return static_cast<int>(
            std::clamp<long>(pressValue_ + step, slider_->minimum(), slider_->maximum()));
    }

    QAbstractSlider* slider_;
    bool pressed_ = false;
    int pressX_ = 0;
    int pressY_ = 0;
    int pressValue_ = 0;
};

QRadioButton* makeRadio(QWidget* parent, const char* name, const QRect& geometry) {
    auto* radio = new QRadioButton(parent);
    radio->setObjectName(QLatin1String(name));
    radio->setGeometry(geometry);
    return radio;
}

// Leaves the text to setTexts. The object name is more than a label for debugging: fitTextRows
// finds the reset icon by its name.
QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

// Width of `label`'s text in its font (wrapped within its width when it wraps
// words) plus its horizontal margins and 3 pixels.
int fittedWidth(const QLabel* label) {
    const QFontMetrics metrics(label->font());
    int textWidth = 0;
    if (label->wordWrap()) {
        // A label without a width yet is measured against 10000 pixels, so its text is not broken
        // after every word.
        const int wrapWidth = label->width() < 1 ? 10000 : label->width();
        textWidth =
            metrics.boundingRect(QRect(0, 0, wrapWidth, 10000), Qt::TextWordWrap, label->text())
                .width();
    } else {
        textWidth = metrics.boundingRect(label->text()).width();
    }
    const QMargins margins = label->contentsMargins();
    return textWidth + margins.left() + margins.right() + 3;
}

}  // namespace

SettingWidget::SettingWidget(QWidget* parent, LanguageSettingPage* languagePage)
    : OzraBorderWidget(parent), pageLanguage(languagePage) {
    // Must run first: the rest of the constructor uses the controls it creates, and it also
    // supplies pageLanguage when the caller passed null.
    buildForm();

    auto* refresh = new QPushButton(ui.sysMicListsCmbx->parentWidget());
    refresh->setObjectName(QStringLiteral("refreshSettingsMicButton"));
    // Takes the combo box's place, so its position has to be read before the box is moved below.
    // The box starts at x 25: the button covers 25 to 47, the box then begins at 55, and its right
    // edge stays where it was because it loses the same 30 pixels in width.
    refresh->setGeometry(QRect(ui.sysMicListsCmbx->pos(), QSize(22, 22)));
    refresh->setIcon(QIcon(QStringLiteral(":/images/camera/refreshMic.svg")));
    refresh->setIconSize(QSize(14, 14));
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setToolTip(QCoreApplication::translate("SettingWidget", "Refresh microphones"));
    refresh->setAccessibleName(QCoreApplication::translate("SettingWidget", "Refresh microphones"));
    refresh->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; color: black; font-size: 19px; } "
        "QPushButton:hover { background: #e6e6e6; border-radius: 3px; }"));
    ui.sysMicListsCmbx->move(ui.sysMicListsCmbx->x() + 30, ui.sysMicListsCmbx->y());
    ui.sysMicListsCmbx->setFixedWidth(std::max(0, ui.sysMicListsCmbx->width() - 30));
    refresh->raise();
    ui.refreshSettingsMicButton = refresh;

    // Without the translucent background the margin around the rounded container, where the shadow
    // is drawn, would show as an opaque rectangle.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    applyDropShadow(ui.totalContainerWidget, 15);

    // Owned by this window. The explicit hide keeps it from appearing together with its parent;
    // onShowSwitchModeWidget shows it when a scene is picked.
    ui.switchModeWidget = new SwitchModeWidget(this);
    ui.switchModeWidget->setWindowModality(Qt::WindowModal);
    ui.switchModeWidget->hide();

    connect(ui.sysMicListsCmbx, &QComboBox::currentIndexChanged, this,
            &SettingWidget::onChangeCmbIndex);
    // A drag uses two signals: valueChanged comes with the steps and only updates the percentage,
    // sliderReleased comes once at the end and stores the value and tells the hub. The microphone
    // is thus not readjusted for the positions passed on the way.
    connect(ui.micVolumeSlider, &QSlider::sliderReleased, this, &SettingWidget::onChageMicVolume);
    connect(ui.reduceMicNoiseslider, &QSlider::sliderReleased, this,
            &SettingWidget::onChangeMicNoise);
    connect(ui.micVolumeSlider, &QSlider::valueChanged, this,
            &SettingWidget::onMicVolumeSliderValueChanged);
    connect(ui.reduceMicNoiseslider, &QSlider::valueChanged, this,
            &SettingWidget::onMicNoiceSliderValueChanged);
    connect(ui.resetDefaultBtn, &QPushButton::clicked, this,
            &SettingWidget::onResetDefaultBtnClicked);
    connect(ui.morvaneNameConfirmBtn, &QPushButton::clicked, this,
            &SettingWidget::onMorvaneNameConfirmBtn);
    for (QRadioButton* scene : {ui.livecastRadioBtn, ui.phonecallRadioBtn}) {
        // Switching between the two buttons emits toggled twice, once for the button going off and
        // once for the one going on. Reacting only to the latter opens the popup once.
        connect(scene, &QRadioButton::toggled, this, [this](bool selected) {
            if (selected) {
                onShowSwitchModeWidget();
            }
        });
    }
    connect(ui.listWidget, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        ui.stackedWidget->setCurrentIndex(ui.listWidget->row(item));
    });
    connect(ui.closeBtn, &QPushButton::clicked, this, &QWidget::close);
    // Without a hub the window still works on the settings alone. It listens to the updateSysUi
    // signals and itself sends the updateCamUi ones, so its own changes do not come back to it on
    // the same signal.
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::loadMorvaneNameSig, this, &SettingWidget::onLoadMorvaneName);
        connect(hub, &OzraIntermidate::updateSysUiMicIndexSig, this,
                &SettingWidget::onMicSysUiIndex);
        connect(hub, &OzraIntermidate::updateSysUiMicVolumeSig, this,
                &SettingWidget::onMicSysUiVolumeValue);
        connect(hub, &OzraIntermidate::updateSysUiMicNoiseSig, this,
                &SettingWidget::onMicSysUiNoiseValue);
        connect(hub, &OzraIntermidate::cancelSwitchModeSig, this,
                &SettingWidget::onCancelSwitchMode);
        connect(hub, &OzraIntermidate::syncResolutionSig, this, &SettingWidget::onSyncResolution);
        connect(hub, &OzraIntermidate::udtOnOffVcamLabelSig, this,
                &SettingWidget::onUdtVcamOnOffLabel);
        connect(hub, &OzraIntermidate::signalLanguageChanged, this,
                &SettingWidget::refreshLanguage);
        // The click is passed straight on as the hub's request. The list is rebuilt only when
        // microphoneListRefreshedSig answers, not at the click.
        connect(ui.refreshSettingsMicButton, &QPushButton::clicked, hub,
                &OzraIntermidate::refreshMicrophonesRequestedSig);
        connect(hub, &OzraIntermidate::microphoneListRefreshedSig, this,
                &SettingWidget::reloadMicrophoneList);
    }
    ui.listWidget->clearSelection();

    for (QSlider* slider : {ui.micVolumeSlider, ui.reduceMicNoiseslider}) {
        // Keeps mouse events the slider leaves unhandled from travelling on to the widgets behind
        // it.
        slider->setAttribute(Qt::WA_NoMousePropagation);
        new NoJumpSliderFilter(slider);
    }

    // Comes before the list is filled: setTexts then finds the combo box empty and skips its first
    // entry, which reloadMicrophoneList adds already translated.
    setTexts();
    reloadMicrophoneList();
    const SettingsValues& values = processSettings();
    ui.micVolumeSlider->setValue(values.micVolume);
    ui.reduceMicNoiseslider->setValue(values.noiseVolume);
    // Set by hand because setValue emits nothing when the value is unchanged: a stored 50 equals
    // the sliders' starting value, and the label would stay empty.
    ui.micVolumeValueLabel->setText(QString::number(values.micVolume) + "%");
    ui.micNoiseValueLabel->setText(QString::number(values.noiseVolume) + "%");
    ui.morvaneNameInUseLabel->setStyleSheet(QStringLiteral("color: blue;"));
    ui.morvaneNameInUseLabel->hide();
    // Comes last, after the fixed and fitted geometries have been set in left-to-right
    // coordinates.
    layOutForDirection(this);
}

SettingWidget::~SettingWidget() = default;

void SettingWidget::setStore(SettingsWindowStore newStore) {
    // The callbacks are read from the member from here on, since newStore has been moved from. The
    // list is filled again because the constructor ran without the microphoneNames callback and
    // could only offer "No Mic".
    store = std::move(newStore);
    pageLanguage->setLanguageStore(store.saveLanguage);
    reloadMicrophoneList();
}

void SettingWidget::buildForm() {
    setObjectName(QStringLiteral("SettingWidget"));
    resize(461, 330);
    ui.totalContainerWidget = new QWidget(this);
    ui.totalContainerWidget->setObjectName(QStringLiteral("totalContainerWidget"));
    // Leaves 10 pixels free on each side of the 461 x 330 window (441 + 20, 310 + 20), which is
    // the room the drop shadow has.
    ui.totalContainerWidget->setGeometry(10, 10, 441, 310);
    ui.totalContainerWidget->setStyleSheet(QStringLiteral(
        "QWidget#totalContainerWidget { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 #EEF1FF, stop:0.35 #FFFFFF, stop:1 #FFFFFF); border-radius: 5px; }"));

    auto* left = new QWidget(ui.totalContainerWidget);
    left->setObjectName(QStringLiteral("leftContainerWidget"));
    left->setGeometry(0, 0, 161, 311);
    auto* logo = makeLabel(left, "logoLabel", QRect(12, 8, 24, 24));
    logo->setPixmap(QPixmap(QStringLiteral(":/images/setting/mainsettinglogo.png"))
                        .scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    settingCenterLabel = makeLabel(left, "settingCenterLabel", QRect(42, 8, 110, 24));
    QFont nine = settingCenterLabel->font();
    nine.setPointSize(9);
    settingCenterLabel->setFont(nine);
    auto* separator = new QFrame(left);
    separator->setGeometry(0, 38, 157, 1);
    separator->setStyleSheet(QStringLiteral("background: #E6E6F0;"));
    ui.listWidget = new QListWidget(left);
    ui.listWidget->setObjectName(QStringLiteral("listWidget"));
    ui.listWidget->setGeometry(0, 40, 157, 271);
    ui.listWidget->setFrameShape(QFrame::NoFrame);
    ui.listWidget->setStyleSheet(
        QStringLiteral("QListWidget { background: transparent; outline: none; font-size: 13px; }"
                       "QListWidget::item { height: 40px; color: #333333; }"
                       "QListWidget::item:hover { background: #F2EEFF; }"
                       "QListWidget::item:selected { background: #E6E0FF; color: #5E47E8; }"));
    // The rows are created empty and setTexts fills them by number. Their count and order must
    // match the stacked pages, because a click uses the row number as the page index.
    for (int i = 0; i < 5; ++i) {
        auto* item = new QListWidgetItem(ui.listWidget);
        item->setTextAlignment(Qt::AlignCenter);
    }
    auto* border = new QListWidget(left);
    border->setObjectName(QStringLiteral("listWidget_2"));
    border->setGeometry(157, 0, 1, 311);
    border->setStyleSheet(QStringLiteral("background: #E6E6F0; border: none;"));

    auto* right = new QWidget(ui.totalContainerWidget);
    right->setObjectName(QStringLiteral("rightContainerWidget"));
    right->setGeometry(158, 0, 281, 311);
    ui.stackedWidget = new QStackedWidget(right);
    ui.stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    ui.stackedWidget->setGeometry(0, 0, 281, 271);
    // Same order as the row captions in setTexts. The builders below and the language page address
    // their page by this position.
    const char* pageNames[] = {"sysSettingPage", "sysAudioSettingPage", "phoneCastSettingpage",
                               "shortCutSettingpage", "languageSettingpage"};
    QWidget* pages[5];
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QLatin1String(pageNames[i]));
        ui.stackedWidget->addWidget(pages[i]);
    }
    buildSystemPage(pages[0]);
    buildMicrophonePage(pages[1]);
    buildCastPage(pages[2]);
    buildShortcutPage(pages[3]);
    if (pageLanguage == nullptr) {
        pageLanguage = new LanguageSettingPage(pages[4]);
    } else {
        // A page built before the window: it joins the window (and is owned
        // by it from now on).
        pageLanguage->setParent(pages[4]);
        // setParent hides a widget, so it has to be shown again to appear with its page.
        pageLanguage->show();
    }
    pageLanguage->setObjectName(QStringLiteral("pageLanguage"));
    pageLanguage->setGeometry(0, 0, 281, 271);
    // Appended to the page's own style sheet, since setStyleSheet would otherwise replace the
    // rules the page already has.
    pageLanguage->setStyleSheet(
        pageLanguage->styleSheet() +
        QStringLiteral("QWidget#pageLanguage { background: transparent; }"));
    ui.stackedWidget->setCurrentIndex(0);

    // The icon and the button belong to the right container and not to a page, so they stay in
    // view below the stack, which ends at y 271, whichever page is chosen.
    auto* resetIcon = makeLabel(right, "label_2", QRect(84, 280, 16, 16));
    resetIcon->setPixmap(QIcon(QStringLiteral(":/images/setting/reset.svg")).pixmap(16, 16));
    ui.resetDefaultBtn = new QPushButton(right);
    ui.resetDefaultBtn->setObjectName(QStringLiteral("resetDefaultBtn"));
    ui.resetDefaultBtn->setGeometry(102, 276, 150, 24);
    ui.resetDefaultBtn->setCursor(Qt::PointingHandCursor);
    ui.resetDefaultBtn->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; color: #5E47E8; font-size: 12px; "
        "text-align: left; } QPushButton:hover { text-decoration: underline; }"));

    // A child of the window itself, created after the container and therefore stacked above it.
    ui.closeBtn = new SwitchBgImgBtn(this);
    ui.closeBtn->setObjectName(QStringLiteral("closeBtn"));
    ui.closeBtn->setGeometry(410, 10, 20, 20);
    ui.closeBtn->setToolTipDuration(1000);
}

// The positions here are starting values. fitStatusRow and fitTextRows move the parts of the
// camera rows once their texts are known, while the two check boxes keep theirs.
void SettingWidget::buildSystemPage(QWidget* page) {
    ui.vcamDefStatusLabel = makeLabel(page, "vcamDefStatusLabel", QRect(10, 50, 120, 24));
    ui.vcamDefaultOnOff = new TogglerButton(page);
    ui.vcamDefaultOnOff->setObjectName(QStringLiteral("vcamDefaultOnOff"));
    ui.vcamDefaultOnOff->setGeometry(135, 52, 40, 20);
    ui.vcamOnOffLabel = makeLabel(page, "vcamOnOffLabel", QRect(180, 50, 30, 24));
    ui.pinTopCkbx = new QCheckBox(page);
    ui.pinTopCkbx->setObjectName(QStringLiteral("pinTopCkbx"));
    ui.pinTopCkbx->setGeometry(10, 95, 260, 24);
    ui.tipWhenCloseCbx = new QCheckBox(page);
    ui.tipWhenCloseCbx->setObjectName(QStringLiteral("tipWhenCloseCbx"));
    ui.tipWhenCloseCbx->setGeometry(10, 130, 260, 24);
    ui.tipWhenCloseCbx->setChecked(true);
    ui.morvaneNameLabel = makeLabel(page, "morvaneNameLabel", QRect(10, 172, 100, 26));
    ui.morvaneNameTextEdit = new QTextEdit(page);
    ui.morvaneNameTextEdit->setObjectName(QStringLiteral("morvaneNameTextEdit"));
    ui.morvaneNameTextEdit->setGeometry(112, 172, 101, 26);
    ui.morvaneNameTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.morvaneNameTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The name is plain text: pasted formatting is dropped, which matters because only toPlainText
    // is read on confirmation.
    ui.morvaneNameTextEdit->setAcceptRichText(false);
    ui.morvaneNameConfirmBtn = new QPushButton(page);
    ui.morvaneNameConfirmBtn->setObjectName(QStringLiteral("morvaneNameConfirmBtn"));
    ui.morvaneNameConfirmBtn->setGeometry(218, 172, 56, 26);
    ui.morvaneNameConfirmBtn->setCursor(Qt::PointingHandCursor);
    ui.morvaneNameConfirmBtn->setStyleSheet(QStringLiteral(
        "QPushButton { border-radius: 6px; border: none; color: white; font-size: 12px; "
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #8F7BFF, stop:1 #6A5CFF); }"
        "QPushButton:pressed { background: #5A4CE6; }"));
    ui.morvaneNameInUseLabel = makeLabel(page, "morvaneNameInUseLabel", QRect(112, 204, 160, 20));
}

void SettingWidget::buildMicrophonePage(QWidget* page) {
    ui.sysMicListsCmbx = new CustomComboBox(page);
    ui.sysMicListsCmbx->setObjectName(QStringLiteral("sysMicListsCmbx"));
    ui.sysMicListsCmbx->move(25, 40);
    ui.micVolumeLabel = makeLabel(page, "micVolumeLabel", QRect(25, 90, 20, 20));
    ui.micVolumeLabel->setPixmap(
        QIcon(QStringLiteral(":/images/camera/micLogo.svg")).pixmap(18, 18));
    ui.micVolumeSlider = new QSlider(Qt::Horizontal, page);
    ui.micVolumeSlider->setObjectName(QStringLiteral("micVolumeSlider"));
    ui.micVolumeSlider->setGeometry(55, 90, 150, 20);
    ui.micVolumeValueLabel = makeLabel(page, "micVolumeValueLabel", QRect(212, 90, 45, 20));
    ui.reduceMicNoisesLabel = makeLabel(page, "reduceMicNoisesLabel", QRect(25, 130, 20, 20));
    ui.reduceMicNoisesLabel->setPixmap(
        QIcon(QStringLiteral(":/images/camera/reduceMiceNoise.svg")).pixmap(18, 18));
    ui.reduceMicNoiseslider = new QSlider(Qt::Horizontal, page);
    ui.reduceMicNoiseslider->setObjectName(QStringLiteral("reduceMicNoiseslider"));
    ui.reduceMicNoiseslider->setGeometry(55, 130, 150, 20);
    ui.micNoiseValueLabel = makeLabel(page, "micNoiseValueLabel", QRect(212, 130, 45, 20));
    // Both sliders work in percent, 0 to 100. The 50 only stands until the constructor puts in the
    // current settings.
    for (QSlider* slider : {ui.micVolumeSlider, ui.reduceMicNoiseslider}) {
        slider->setRange(0, 100);
        slider->setValue(50);
        applyDirectionalSliderStyle(slider, QLatin1String(kSliderStyle));
    }
    auto* box = new QWidget(page);
    box->setObjectName(QStringLiteral("widget_3"));
    box->setGeometry(25, 175, 232, 40);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("QWidget#widget_3 { background: #F1F1F4; border-radius: 5px; }"));
    ui.livecastRadioBtn = makeRadio(box, "livecastRadioBtn", QRect(12, 8, 100, 24));
    ui.phonecallRadioBtn = makeRadio(box, "phonecallRadioBtn", QRect(120, 8, 100, 24));
    // Checked before the constructor connects the toggled signals, so this first choice does not
    // open the mode popup.
    ui.livecastRadioBtn->setChecked(true);
}

void SettingWidget::buildCastPage(QWidget* page) {
    castTitleLabel = makeLabel(page, "label_6", QRect(20, 8, 240, 22));
    // Radio buttons exclude one another among the children of one parent. Giving each choice a box
    // of its own keeps the resolution, the frame rate and the wireless resolution independent. The
    // boxes are 52 high and start 58 apart, leaving a gap of 6.
    auto group = [page](const char* name, int y) {
        auto* box = new QGroupBox(page);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(20, y, 245, 52);
        return box;
    };
    resolutionGroup = group("groupBox", 34);
    ui.radioBtn1K = makeRadio(resolutionGroup, "radioBtn1K", QRect(10, 22, 75, 22));
    ui.radioBtn2K = makeRadio(resolutionGroup, "radioBtn2K", QRect(88, 22, 75, 22));
    ui.radioBtn4K = makeRadio(resolutionGroup, "radioBtn4K", QRect(166, 22, 75, 22));
    ui.radioBtn4K->setChecked(true);
    fpsGroup = group("groupBox_3", 92);
    ui.radioBtn30Fps = makeRadio(fpsGroup, "radioBtn30Fps", QRect(10, 22, 75, 22));
    ui.radioBtn60Fps = makeRadio(fpsGroup, "radioBtn60Fps", QRect(88, 22, 75, 22));
    ui.radioBtn90Fps = makeRadio(fpsGroup, "radioBtn90Fps", QRect(166, 22, 75, 22));
    ui.radioBtn60Fps->setChecked(true);
    wifiGroup = group("wifiGroupBox", 150);
    ui.radioBtn720 = makeRadio(wifiGroup, "radioBtn720", QRect(10, 22, 75, 22));
    ui.radioBtn1080 = makeRadio(wifiGroup, "radioBtn1080", QRect(88, 22, 75, 22));
    ui.radioBtn2K_2 = makeRadio(wifiGroup, "radioBtn2K_2", QRect(166, 22, 75, 22));
    ui.radioBtn720->setChecked(true);
    wifiNotGoodLabel = makeLabel(page, "wifiNotGoodLabel", QRect(20, 208, 245, 36));
    wifiNotGoodLabel->setWordWrap(true);
    wifiNotGoodLabel->setStyleSheet(QStringLiteral("color: rgb(100, 100, 100);"));
}

void SettingWidget::buildShortcutPage(QWidget* page) {
    shortcutTitleLabel = makeLabel(page, "label_7", QRect(20, 8, 240, 22));
    // One row per shortcut of the preview window's menu, Alt+1 to Alt+8.
    const char* names[] = {"vcamShortCutLabel", "streampushShortCutLabel", "rotateShortCutLabel",
                           "cutShortCutLabel",  "speakerShortCutLabel",    "micShortCutLabel",
                           "fpsShortCutLabel",  "resetShortCutLabel"};
    for (int i = 0; i < kShortcutRows; ++i) {
        // Row 0 starts at 38 and row 7 at 38 + 7 * 28 = 234. With a height of 24 the last one ends
        // at 258, inside the page's 271.
        const int y = 38 + i * 28;
        shortcutNames.append(makeLabel(page, names[i], QRect(30, y, 140, 24)));
        auto* key = new QLabel(page);
        key->setObjectName(QStringLiteral("shortcutKeyLabel"));
        key->setGeometry(180, y, 70, 24);
        key->setStyleSheet(QStringLiteral("color: #5E47E8;"));
        shortcutKeys.append(key);
    }
}

// Runs once from the constructor and again on each language change, so a text set anywhere else
// would keep the old language. It needs the whole form to be built.
void SettingWidget::setTexts() {
    settingCenterLabel->setText(teskarText("设置中心"));
    // Task bars and window pickers show the window by its heading.
    setWindowTitle(settingCenterLabel->text());
    // The macro only marks these strings for extraction. The array holds the source texts, and
    // teskarText translates them anew at each call, so the same array serves any language.
    const char* rows[] = {QT_TRANSLATE_NOOP("TeskarTextDef", "系统设置"),
                          QT_TRANSLATE_NOOP("TeskarTextDef", "麦克风设置"),
                          QT_TRANSLATE_NOOP("TeskarTextDef", "投屏设置"),
                          QT_TRANSLATE_NOOP("TeskarTextDef", "快捷方式"),
                          QT_TRANSLATE_NOOP("TeskarTextDef", "语言设置")};
    for (int i = 0; i < 5; ++i) {
        ui.listWidget->item(i)->setText(teskarText(rows[i]));
    }
    ui.resetDefaultBtn->setText(teskarText("恢复默认设置"));
    ui.closeBtn->setToolTip(teskarText("关闭"));
    ui.pinTopCkbx->setText(teskarText("置顶"));
    ui.tipWhenCloseCbx->setText(teskarText("关闭时提示"));
    ui.vcamDefStatusLabel->setText(teskarText("虚拟相机默认状态:"));
    ui.morvaneNameLabel->setText(teskarText("相机名称:"));
    ui.morvaneNameConfirmBtn->setText(teskarText("确认"));
    ui.morvaneNameInUseLabel->setText(teskarText("相机名称已生效"));
    // Only entry 0 is the program's own text; the device names after it are not translated.
    // Changing the text in place keeps the current selection.
    if (ui.sysMicListsCmbx->count() > 0) {
        ui.sysMicListsCmbx->setItemText(0, teskarText("No Mic"));
    }
    ui.micVolumeLabel->setToolTip(teskarText("调节麦克风音量"));
    ui.reduceMicNoisesLabel->setToolTip(teskarText("调节麦克风降噪"));
    ui.livecastRadioBtn->setText(teskarText("直播模式"));
    ui.phonecallRadioBtn->setText(teskarText("通话模式"));
    castTitleLabel->setText(teskarText("投屏设置"));
    resolutionGroup->setTitle(teskarText("默认分辨率"));
    ui.radioBtn1K->setText(teskarText("标清"));
    ui.radioBtn2K->setText(teskarText("高清"));
    ui.radioBtn4K->setText(teskarText("超清"));
    ui.radioBtn4K->setToolTip(teskarText("对网速要求较高"));
    fpsGroup->setTitle(teskarText("最大帧率"));
    ui.radioBtn30Fps->setText(QCoreApplication::translate("SettingWidget", "30"));
    ui.radioBtn60Fps->setText(QCoreApplication::translate("SettingWidget", "60"));
    ui.radioBtn90Fps->setText(QCoreApplication::translate("SettingWidget", "90"));
    wifiGroup->setTitle(teskarText("无线投屏手机分辨率"));
    ui.radioBtn720->setText(QCoreApplication::translate("SettingWidget", "720P"));
    ui.radioBtn1080->setText(QCoreApplication::translate("SettingWidget", "1080P"));
    ui.radioBtn2K_2->setText(QCoreApplication::translate("SettingWidget", "2K"));
    wifiNotGoodLabel->setText(teskarText("如您的网络不好，请选择有线连接"));
    shortcutTitleLabel->setText(teskarText("快捷方式"));
    const char* shortcutTexts[] = {QT_TRANSLATE_NOOP("TeskarTextDef", "相机开关"),
                                   QT_TRANSLATE_NOOP("TeskarTextDef", "推流"),
                                   QT_TRANSLATE_NOOP("TeskarTextDef", "旋转90度"),
                                   QT_TRANSLATE_NOOP("TeskarTextDef", "16:9开关"),
                                   QT_TRANSLATE_NOOP("TeskarTextDef", "声音开关"),
                                   QT_TRANSLATE_NOOP("TeskarTextDef", "静音麦克风"),
                                   QT_TRANSLATE_NOOP("TeskarTextDef", "显示帧率"),
                                   QT_TRANSLATE_NOOP("TeskarTextDef", "重置")};
    const char* keys[] = {"ALT+1", "ALT+2", "ALT+3", "ALT+4", "ALT+5", "ALT+6", "ALT+7", "ALT+8"};
    for (int i = 0; i < kShortcutRows; ++i) {
        shortcutNames[i]->setText(teskarText(shortcutTexts[i]));
        shortcutKeys[i]->setText(QCoreApplication::translate("SettingWidget", keys[i]));
    }
    // The on/off word names the switch's own state.
    setCameraLabel(ui.vcamDefaultOnOff->isOn());
    // Both fitting steps measure the texts just set, so they have to follow them.
    fitStatusRow();
    fitTextRows();
}

void SettingWidget::fitTextRows() {
    // The camera-name row: its caption as wide as its text (wrapped on two
    // lines when long), the button as wide as its word, the edit between.
    constexpr int kRowRight = 274;
    // The top and height repeat the row's geometry from buildSystemPage, and the right edge 274 is
    // the end of the button there (218 + 56).
    constexpr int kRowTop = 172;
    constexpr int kRowHeight = 26;
    QPushButton* confirm = ui.morvaneNameConfirmBtn;
    const int buttonWidth =
        std::max(56, QFontMetrics(confirm->font()).horizontalAdvance(confirm->text()) + 16);
    confirm->setGeometry(kRowRight - buttonWidth, kRowTop, buttonWidth, kRowHeight);
    QLabel* caption = ui.morvaneNameLabel;
    // What is left for the caption after the button, a gap of 5, an edit of at least 70, a gap of
    // 4 and the left margin of 10. With the smallest button that is 274 - 56 - 5 - 70 - 4 - 10 =
    // 129.
    const int captionRoom = kRowRight - buttonWidth - 5 - 70 - 4 - 10;
    fitLabelToText(caption, captionRoom, 36, false);
    const int captionHeight = std::max(caption->height(), kRowHeight);
    // Centres the caption on the row. A two-line caption 36 high starts at 172 + (26 - 36) / 2 =
    // 167, so it stands out by 5 pixels above and below.
    caption->setGeometry(10, kRowTop + (kRowHeight - captionHeight) / 2, caption->width(),
                         captionHeight);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int editX = 10 + caption->width() + 4;
    ui.morvaneNameTextEdit->setGeometry(editX, kRowTop, kRowRight - buttonWidth - 5 - editX,
                                        kRowHeight);
    ui.morvaneNameInUseLabel->move(editX, ui.morvaneNameInUseLabel->y());

    // Radio buttons side by side as wide as their texts; two that do not
    // fit their box one above the other.
    const auto placeRow = [](QWidget* box, const QList<QRadioButton*>& buttons, int left, int top,
                             int gap, bool mayStack) {
        int x = left;
        int widest = 0;
        // First pass: measures the row's end and the widest button without moving anything, so
        // that the choice between a row and a stack is made before the first button is placed.
        for (QRadioButton* button : buttons) {
            widest = std::max(widest, button->sizeHint().width());
            x += button->sizeHint().width() + gap;
        }
        // x still includes the gap after the last button, which is taken off. In the scene box
        // (width 232, left 12) the row may end at 220: two buttons of 100 with a gap of 8 end
        // exactly there and stay side by side, one pixel more stacks them.
        const bool stack = mayStack && x - gap > box->width() - left;
        int y = top;
        x = left;
        for (QRadioButton* button : buttons) {
            const int width = stack ? widest : button->sizeHint().width();
            button->setGeometry(x, y, width, button->height());
            if (stack) {
                y += button->height() + 2;
            } else {
                x += width + gap;
            }
        }
        // The height used by the buttons: one button's height for a row, or for a stack the sum of
        // the heights with 2 pixels after each. Two buttons of 24 stacked give 52. The list must
        // not be empty, since front() is read.
        return stack ? y - top : buttons.front()->height();
    };
    const int sceneHeight = placeRow(ui.livecastRadioBtn->parentWidget(),
                                     {ui.livecastRadioBtn, ui.phonecallRadioBtn}, 12, 8, 8, true);
    QWidget* sceneBox = ui.livecastRadioBtn->parentWidget();
    // Adds 8 pixels above and below the buttons: 24 + 16 = 40, the height the box was built with,
    // or 52 + 16 = 68 when stacked.
    sceneBox->resize(sceneBox->width(), sceneHeight + 16);
    for (QGroupBox* group : {resolutionGroup, fpsGroup, wifiGroup}) {
        // findChildren returns the buttons in the order they were created, which is their order
        // from left to right. Stacking is off because a box 52 high has no room for a second row
        // below y 22.
        placeRow(group, group->findChildren<QRadioButton*>(), 10, 22, 6, false);
    }

    // The reset button (its text drawn from the left) as wide as its
    // text, with its icon before it, the two centred where they were.
    QPushButton* reset = ui.resetDefaultBtn;
    const int resetWidth =
        std::max(150, QFontMetrics(reset->font()).horizontalAdvance(reset->text()) + 12);
    // The icon and button were built from 84 to 102 + 150 = 252, so their middle is 168. A width
    // of 150 gives 168 - 84 = 84, the old place; a width of 200 gives 168 - 109 = 59, with the
    // button at 77.
    const int groupLeft = (84 + 102 + 150) / 2 - (18 + resetWidth) / 2;
    if (auto* icon = reset->parentWidget()->findChild<QLabel*>(QStringLiteral("label_2"),
                                                               Qt::FindDirectChildrenOnly)) {
        icon->move(groupLeft, icon->y());
    }
    reset->setGeometry(groupLeft + 18, reset->y(), resetWidth, reset->height());
}

void SettingWidget::fitStatusRow() {
    for (QLabel* label : {ui.vcamDefStatusLabel, ui.vcamOnOffLabel}) {
        label->resize(fittedWidth(label), label->height());
    }
    // The caption starts at x 10, so each part follows the one before at a distance of 5. A
    // caption 100 wide ends at 110, the switch covers 115 to 155 and the word begins at 160. These
    // are left-to-right positions, which is why layOutForDirection follows wherever this is called
    // from.
    ui.vcamDefaultOnOff->move(ui.vcamDefStatusLabel->width() + 15, 52);
    ui.vcamOnOffLabel->move(ui.vcamDefaultOnOff->width() + ui.vcamDefStatusLabel->width() + 20, 50);
}

void SettingWidget::setCameraLabel(bool on) {
    ui.vcamOnOffLabel->setText(on ? teskarText("开") : teskarText("关"));
}

int SettingWidget::microphoneCount() const {
    // Asks the callback anew each time, so the count follows the devices present. Without a
    // callback it is 0, and no microphone index passes the range checks.
    return store.microphoneNames ? static_cast<int>(store.microphoneNames().size()) : 0;
}

int SettingWidget::entryToMicIndex(int entry) const {
    // Entry 0 is "No Mic", so microphones are shifted by one. With two devices, entries 1 and 2
    // give 0 and 1; entry 0, entry 3 and the -1 of an empty combo box give -1, meaning no
    // microphone.
    if (entry <= 0 || entry > microphoneCount()) {
        return -1;
    }
    return entry - 1;
}

void SettingWidget::reloadMicrophoneList() {
    // Clearing and filling the box changes its current entry. Unblocked, that would run
    // onChangeCmbIndex, which would overwrite the stored micIndex before it is read below and
    // announce the change on the hub.
    const QSignalBlocker blocker(ui.sysMicListsCmbx);
    ui.sysMicListsCmbx->clear();
    ui.sysMicListsCmbx->addItem(teskarText("No Mic"));
    const QStringList names = store.microphoneNames ? store.microphoneNames() : QStringList();
    ui.sysMicListsCmbx->addItems(names);
    const int index = processSettings().micIndex;
    // An index that no longer fits the list shows "No Mic", but the stored index is left as it is.
    ui.sysMicListsCmbx->setCurrentIndex(index >= 0 && index < names.size() ? index + 1 : 0);
}

void SettingWidget::selectSceneButton(int mode) {
    // Both are blocked because checking one unchecks the other, and a toggled signal from the
    // newly checked one would open the mode popup as if the user had clicked.
    const QSignalBlocker live(ui.livecastRadioBtn);
    const QSignalBlocker call(ui.phonecallRadioBtn);
    (mode == 0 ? ui.livecastRadioBtn : ui.phonecallRadioBtn)->setChecked(true);
}

void SettingWidget::applyLoadedValues(SettingsValues& values, int microphoneCount) {
    // Touches only a microphone index that was really loaded. With two microphones 0 and 1 are
    // kept, while 2 or a negative value becomes -1.
    if (values.cacheSettingsLoaded && (values.micIndex < 0 || values.micIndex >= microphoneCount)) {
        values.micIndex = -1;
    }
    if (values.formatSettingsLoaded) {
        const QString& resolution = values.resolutionSetting;
        // Translates the stored word into the tier the media code works with: "1080" is standard,
        // "2K" high and "4K" source. Another word leaves the current tier alone. closeEvent holds
        // the same pairs in the other direction, so they must be changed together.
        if (resolution == QLatin1String("1080")) {
            media::resolutionTier.store(media::kTierStandard);
        } else if (resolution == QLatin1String("2K")) {
            media::resolutionTier.store(media::kTierHigh);
        } else if (resolution == QLatin1String("4K")) {
            media::resolutionTier.store(media::kTierSource);
        }
    }
}

void SettingWidget::loadConfigInfo() {
    // Corrects the values before they are shown. setStore has to come earlier: without the
    // microphoneNames callback the count is 0, and a loaded microphone index would be dropped to
    // -1.
    applyLoadedValues(processSettings(), microphoneCount());
    showLoadedValues();
    qInfo() << "系统配置已加载";
}

void SettingWidget::showLoadedValues() {
    // The values in use, stored or first-run alike: the window shows what
    // the program works with, and closing it stores only that (the form's
    // own state, e.g. its ultra resolution, is never saved unseen).
    const SettingsValues& values = processSettings();
    {
        // Only the combo box needs blocking here, as its change would be stored and sent to the
        // hub. The sliders' valueChanged merely rewrites the labels, and selectSceneButton blocks
        // for itself.
        const QSignalBlocker blocker(ui.sysMicListsCmbx);
        const int micIndex =
            values.micIndex >= 0 && values.micIndex < microphoneCount() ? values.micIndex : -1;
        ui.sysMicListsCmbx->setCurrentIndex(micIndex + 1);
        ui.micVolumeSlider->setValue(values.micVolume);
        ui.reduceMicNoiseslider->setValue(values.noiseVolume);
        ui.micVolumeValueLabel->setText(QString::number(values.micVolume) + "%");
        ui.micNoiseValueLabel->setText(QString::number(values.noiseVolume) + "%");
        // Another mode leaves the checked button as it is.
        if (values.audioSceneMode == 0 || values.audioSceneMode == 1) {
            selectSceneButton(values.audioSceneMode);
        }
    }
    ui.vcamDefaultOnOff->setOn(values.virtualCameraEnabled.load());
    setCameraLabel(values.virtualCameraEnabled.load());
    // A rate without a button keeps the button already checked, and the same holds for unknown
    // words in the two resolution settings below.
    switch (values.fpsSetting) {
        case 30:
            ui.radioBtn30Fps->setChecked(true);
            break;
        case 60:
            ui.radioBtn60Fps->setChecked(true);
            break;
        case 90:
            ui.radioBtn90Fps->setChecked(true);
            break;
        default:
            break;
    }
    const QString& resolution = values.resolutionSetting;
    if (resolution == QLatin1String("1080")) {
        ui.radioBtn1K->setChecked(true);
    } else if (resolution == QLatin1String("2K")) {
        ui.radioBtn2K->setChecked(true);
    } else if (resolution == QLatin1String("4K")) {
        ui.radioBtn4K->setChecked(true);
    }
    const QString& wifi = values.wifiCastSetting;
    if (wifi == QLatin1String("720P")) {
        ui.radioBtn720->setChecked(true);
    } else if (wifi == QLatin1String("1080P")) {
        ui.radioBtn1080->setChecked(true);
    } else if (wifi == QLatin1String("2K")) {
        ui.radioBtn2K_2->setChecked(true);
    }
    ui.tipWhenCloseCbx->setChecked(values.askOnClose);
    ui.pinTopCkbx->setChecked(values.keepOnTop);
    ui.morvaneNameTextEdit->setPlainText(values.cameraName);
}

void SettingWidget::closeEvent(QCloseEvent* event) {
    SettingsValues& values = processSettings();
    // Read before the controls overwrite it, because the wireless restart below depends on whether
    // the setting really changed.
    const QString previousWifi = values.wifiCastSetting;
    const bool cameraOn = ui.vcamDefaultOnOff->isOn();
    // Compared with the live flag and not with the stored default: the two can differ, and only
    // the live one decides whether the camera output has to follow. The comparison must come
    // before the stores below.
    const bool liveCameraChanged = media::virtualCameraEnabled.load() != cameraOn;
    values.virtualCameraEnabled.store(cameraOn);
    media::virtualCameraEnabled.store(cameraOn);
    values.micIndex = entryToMicIndex(ui.sysMicListsCmbx->currentIndex());
    values.micVolume = ui.micVolumeSlider->value();
    values.noiseVolume = ui.reduceMicNoiseslider->value();
    // One button in the group is checked, and it sets both the live tier and the word to be saved,
    // so the two cannot drift apart.
    if (ui.radioBtn1K->isChecked()) {
        media::resolutionTier.store(media::kTierStandard);
        values.resolutionSetting = QStringLiteral("1080");
    } else if (ui.radioBtn2K->isChecked()) {
        media::resolutionTier.store(media::kTierHigh);
        values.resolutionSetting = QStringLiteral("2K");
    } else if (ui.radioBtn4K->isChecked()) {
        media::resolutionTier.store(media::kTierSource);
        values.resolutionSetting = QStringLiteral("4K");
    }
    if (ui.radioBtn30Fps->isChecked()) {
        values.fpsSetting = 30;
    } else if (ui.radioBtn60Fps->isChecked()) {
        values.fpsSetting = 60;
    } else if (ui.radioBtn90Fps->isChecked()) {
        values.fpsSetting = 90;
    }
    if (ui.radioBtn720->isChecked()) {
        values.wifiCastSetting = QStringLiteral("720P");
    } else if (ui.radioBtn1080->isChecked()) {
        values.wifiCastSetting = QStringLiteral("1080P");
    } else if (ui.radioBtn2K_2->isChecked()) {
        values.wifiCastSetting = QStringLiteral("2K");
    }
    // The camera name and the scene mode are not read here: a typed name counts only once
    // confirmed, and the checked scene button is not taken as the mode.
    values.askOnClose = ui.tipWhenCloseCbx->isChecked();
    values.keepOnTop = ui.pinTopCkbx->isChecked();
    OzraIntermidate* hub = ozraHub();
    // The signals sent from here on carry no values, so receivers have to look the settings up
    // themselves. They are therefore sent only after the values above have been written.
    if (hub != nullptr && values.wifiCastSetting != previousWifi) {
        emit hub->restartAirPlaySig();
    }
    if (hub != nullptr) {
        emit hub->pinTopMainWindowSig();
    }
    if (store.save) {
        store.save();
    }
    if (hub != nullptr) {
        emit hub->changeResolutionSig();
        // The live camera switch is the stored default's twin: the preview
        // window brings the camera output in line with it.
        if (liveCameraChanged) {
            emit hub->updateVcamStatusLabelSig();
        }
    }
    // The call gives access to the shared flag itself, so this assignment clears it for its other
    // users as well.
    mainPopupOpen() = false;
    qInfo() << "系统配置已保存";
    event->accept();
}

void SettingWidget::showEvent(QShowEvent* event) {
    // Opened by the program (not restored by the desktop, which would lose
    // a press not yet saved).
    if (!event->spontaneous()) {
        const bool cameraOn = processSettings().virtualCameraEnabled.load();
        if (ui.vcamDefaultOnOff->isOn() != cameraOn) {
            ui.vcamDefaultOnOff->setOn(cameraOn);
        }
    }
    // onUdtVcamOnOffLabel can change the word without moving the switch, so the word is taken from
    // the switch again. Its width may differ, hence the new fitting and layout before the window
    // appears.
    setCameraLabel(ui.vcamDefaultOnOff->isOn());
    fitStatusRow();
    layOutForDirection(this);
    OzraBorderWidget::showEvent(event);
}

void SettingWidget::onResetDefaultBtnClicked() {
    SettingsValues& values = processSettings();
    // These are taken before the reset overwrites them, since they decide which signals are sent
    // at the end. The camera always ends up off, so having been on means that it changed.
    const QString previousWifi = values.wifiCastSetting;
    const bool liveCameraWasOn = media::virtualCameraEnabled.load();
    const int microphones = microphoneCount();
    {
        // Unblocked, these controls would act as if the user had moved them: the combo box would
        // announce a microphone and the scene button would open the popup. The hub is told once,
        // at the end.
        const QSignalBlocker combo(ui.sysMicListsCmbx);
        const QSignalBlocker volume(ui.micVolumeSlider);
        const QSignalBlocker noise(ui.reduceMicNoiseslider);
        const QSignalBlocker live(ui.livecastRadioBtn);
        const QSignalBlocker call(ui.phonecallRadioBtn);
        // Ends a drag in progress. As the sliders are blocked, no sliderReleased is emitted that
        // would store the dragged value.
        ui.micVolumeSlider->setSliderDown(false);
        ui.reduceMicNoiseslider->setSliderDown(false);
        // The writer sets the reset values into the process-wide values and
        // writes them; the controls follow.
        if (store.reset) {
            // The argument says whether there is a microphone to choose. The fallback shows its
            // use: the first one, index 0, or -1 when there is none.
            store.reset(microphones > 0);
        } else {
            values.virtualCameraEnabled.store(false);
            values.micIndex = microphones > 0 ? 0 : -1;
            values.micVolume = 100;
            values.noiseVolume = 0;
            values.resolutionSetting = QStringLiteral("1080");
            values.fpsSetting = 30;
            values.wifiCastSetting = QStringLiteral("720P");
            values.askOnClose = false;
            values.keepOnTop = false;
            values.audioSceneMode = 0;
        }
        media::virtualCameraEnabled.store(false);
        ui.vcamDefaultOnOff->setOn(false);
        setCameraLabel(false);
        // An index of 0 selects entry 1, the first device, and -1 selects entry 0, "No Mic".
        ui.sysMicListsCmbx->setCurrentIndex(values.micIndex + 1);
        ui.micVolumeSlider->setValue(values.micVolume);
        // Set by hand because the blocked slider does not report its change. This text, the noise
        // label and the volume signals below use fixed 100 and 0, so another reset level has to be
        // changed there too.
        ui.micVolumeValueLabel->setText(QStringLiteral("100%"));
        ui.reduceMicNoiseslider->setValue(values.noiseVolume);
        ui.micNoiseValueLabel->setText(QStringLiteral("0%"));
        media::resolutionTier.store(media::kTierStandard);
        ui.radioBtn1K->setChecked(true);
        ui.radioBtn30Fps->setChecked(true);
        ui.radioBtn720->setChecked(true);
        ui.tipWhenCloseCbx->setChecked(false);
        ui.pinTopCkbx->setChecked(false);
        ui.livecastRadioBtn->setChecked(true);
    }
    OzraIntermidate* hub = ozraHub();
    if (hub == nullptr) {
        return;
    }
    // Nothing has been announced so far because the controls were blocked, so the new microphone
    // values are sent here explicitly.
    emit hub->setWasMicIndexSig(values.micIndex);
    emit hub->updateCamUiMicIndexSig(values.micIndex);
    emit hub->updateCamUiMicVolumeSig(100);
    emit hub->setWasMicVolumeSig(static_cast<float>(microphoneGainOf(100)));
    emit hub->updateCamUiMicNoiseSig(0);
    emit hub->setWasMicNoiseSig(0);
    if (values.wifiCastSetting != previousWifi) {
        emit hub->restartAirPlaySig();
    }
    emit hub->pinTopMainWindowSig();
    emit hub->changeResolutionSig();
    if (liveCameraWasOn) {
        emit hub->updateVcamStatusLabelSig();
    }
}

void SettingWidget::onChangeCmbIndex() {
    // A reference, so the assignment below changes the shared setting itself. Picking entry 2
    // stores 1 and sends it; "No Mic" stores and sends -1.
    int& micIndex = processSettings().micIndex;
    micIndex = entryToMicIndex(ui.sysMicListsCmbx->currentIndex());
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->setWasMicIndexSig(micIndex);
        emit hub->updateCamUiMicIndexSig(micIndex);
    }
}

void SettingWidget::onChageMicVolume() {
    const int value = ui.micVolumeSlider->value();
    processSettings().micVolume = value;
    ui.micVolumeValueLabel->setText(QString::number(value) + "%");
    if (OzraIntermidate* hub = ozraHub()) {
        // The other window gets the percentage as shown, while the audio side gets the gain that
        // microphoneGainOf works out from it.
        emit hub->updateCamUiMicVolumeSig(value);
        emit hub->setWasMicVolumeSig(static_cast<float>(microphoneGainOf(value)));
    }
}

void SettingWidget::onChangeMicNoise() {
    const int value = ui.reduceMicNoiseslider->value();
    processSettings().noiseVolume = value;
    ui.micNoiseValueLabel->setText(QString::number(value) + "%");
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->updateCamUiMicNoiseSig(value);
        // The audio side takes the noise level at three times the percentage: 40 percent is sent
        // as 120 and the full range reaches 300. The label, the setting and the other window keep
        // 0 to 100.
        emit hub->setWasMicNoiseSig(value * 3);
    }
}

void SettingWidget::onMicVolumeSliderValueChanged(int value) {
    // Follows the handle during a drag; storing and signalling wait for onChageMicVolume.
    ui.micVolumeValueLabel->setText(QString::number(value) + "%");
}

void SettingWidget::onMicNoiceSliderValueChanged(int value) {
    ui.micNoiseValueLabel->setText(QString::number(value) + "%");
}

void SettingWidget::onMorvaneNameConfirmBtn() {
    const QString name = ui.morvaneNameTextEdit->toPlainText();
    // An empty edit is ignored, so the name in use stays.
    if (name.isEmpty()) {
        return;
    }
    // utf16() points into the string's own zero-ended storage, so name has to stay alive and
    // unchanged during the call.
    media::Morvane_SetFriendlyName(reinterpret_cast<const char16_t*>(name.utf16()));
    // Changes the value in memory only; this handler does not call store.save.
    processSettings().cameraName = name;
    ui.morvaneNameInUseLabel->show();
    // The label is the timer's context object: if it is destroyed within the second, the call is
    // dropped instead of reaching a deleted widget.
    QTimer::singleShot(1000, ui.morvaneNameInUseLabel, &QWidget::hide);
}

void SettingWidget::onLoadMorvaneName() {
    // Replaces what is in the edit, including a name typed but not yet confirmed.
    ui.morvaneNameTextEdit->setPlainText(processSettings().cameraName);
}

void SettingWidget::onMicSysUiIndex(int index) {
    // The choice came in over the hub. Without the blocker onChangeCmbIndex would send it out
    // again.
    const QSignalBlocker blocker(ui.sysMicListsCmbx);
    ui.sysMicListsCmbx->setCurrentIndex(index >= 0 && index < microphoneCount() ? index + 1 : 0);
}

void SettingWidget::onMicSysUiVolumeValue(int value) {
    // Needs no blocker: setValue does not emit sliderReleased, so nothing is sent back. Only the
    // slider and label change here, and closeEvent later stores the slider's value.
    ui.micVolumeSlider->setValue(value);
    ui.micVolumeValueLabel->setText(QString::number(value) + "%");
}

void SettingWidget::onMicSysUiNoiseValue(int value) {
    ui.reduceMicNoiseslider->setValue(value);
    ui.micNoiseValueLabel->setText(QString::number(value) + "%");
}

void SettingWidget::onShowSwitchModeWidget() {
    SwitchModeWidget* popup = ui.switchModeWidget;
    // The popup may already be open, in which case it is only brought to the front and keeps its
    // position.
    if (popup->isVisible()) {
        popup->raise();
        popup->activateWindow();
        return;
    }
    // The geometry of a top-level window is in screen coordinates. With the window's centre at
    // (500, 400), a popup of 200 x 100 is placed at (400, 350).
    popup->move(geometry().center() - QPoint(popup->width() / 2, popup->height() / 2));
    popup->centreOkButton();
    popup->show();
}

void SettingWidget::onCancelSwitchMode() {
    // A click has already checked the new button, so the stored mode is used to go back. A mode
    // other than 0 shows the call button. selectSceneButton blocks the signals, so going back does
    // not open the popup again.
    selectSceneButton(processSettings().audioSceneMode == 0 ? 0 : 1);
}

void SettingWidget::onSyncResolution() {
    const QString& resolution = processSettings().resolutionSetting;
    if (resolution == QLatin1String("1080")) {
        ui.radioBtn1K->setChecked(true);
    } else if (resolution == QLatin1String("2K")) {
        ui.radioBtn2K->setChecked(true);
    } else {
        // Unlike showLoadedValues, which leaves the buttons alone on an unknown word, this falls
        // back to the 4K button.
        ui.radioBtn4K->setChecked(true);
    }
}

void SettingWidget::onUdtVcamOnOffLabel(bool on) {
    // Changes only the word, neither the switch nor the stored default. The row is fitted again
    // because the two words can differ in width.
    setCameraLabel(on);
    fitStatusRow();
    layOutForDirection(this);
}

void SettingWidget::refreshLanguage(int /*index*/) {
    // The index is not needed, as teskarText already answers in the new language when the hub
    // signals the change. setTexts also fits the rows, in left-to-right coordinates, so the
    // direction layout has to come after it.
    setTexts();
    ui.morvaneNameInUseLabel->hide();
    layOutForDirection(this);
}
