// The preview window through its own widgets and the event hub: the form,
// ending a cast per source, the close event, the event filter's reveal
// thresholds, the right-click menu's rows per source, the push status per
// state, keep-on-top, and the microphone gain the slider sends.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include "livestream/encoders/audio/LocalMediaRtmpAudioEncoder.h"
#include "livestream/encoders/device/DeviceRtmpVideoSource.h"
#include "localmedia/playlist/LocalVideoSlider.h"
#include "localmedia/playlist/PlaylistPanel.h"
#include "localmedia/tests/support/PlaybackHarness.h"
#include "media/audio/SpeakerLevels.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/SessionFlags.h"
#include "platform/window/WindowLayer.h"
#include "preview/PreviewValues.h"
#include "preview/cameraWidget.h"
#include "preview/form/Ui_cameraWidget.h"
#include "preview/menus/MyMenuItemWidget.h"
#include "preview/overlay/CameraVideoOverlayWindow.h"
#include "preview/overlay/RoundedStatusOverlayLabel.h"
#include "preview/push/PushControl.h"
#include "preview/push/PushPrompts.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/ClickableLabel.h"
#include "ui/kit/CustomComboBox.h"
#include "ui/kit/VCamSwitcherLabel.h"
#include "ui/kit/ozradragablewidget.h"
#include "ui/tests/SliderPixels.h"

namespace {

using localmedia::testing::waitFor;
using receivers::CastSourceKind;

class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness_ = std::make_unique<localmedia::testing::PlaybackHarness>();
        receivers::currentCastSource.store(CastSourceKind::None);
        receivers::castStopRequested.store(false);
        window_ = std::make_unique<cameraWidget>();
    }
    void TearDown() override {
        window_.reset();
        receivers::currentCastSource.store(CastSourceKind::None);
        receivers::castStopRequested.store(false);
        harness_.reset();
    }
    Ui_cameraWidget& form() { return window_->form(); }

    std::unique_ptr<localmedia::testing::PlaybackHarness> harness_;
    std::unique_ptr<cameraWidget> window_;
};

TEST_F(PreviewWindowTest, FormWidgetsHaveTheirNamesClassesAndGeometry) {
    struct Case {
        const char* name;
        const char* className;
        QRect geometry;
    };
    const Case cases[] = {
        {"dx11Widget", "media::OzraScreenCastWidget", {0, 35, 400, 820}},
        {"widget", "QWidget", {0, 0, 571, 35}},  // the title bar has no meta object
        {"closeBtn", "QPushButton", {375, 5, 25, 25}},
        {"maxBtn", "QPushButton", {350, 5, 25, 25}},
        {"minBtn", "QPushButton", {325, 5, 25, 25}},
        {"liveStatusLabel", "VCamSwitcherLabel", {2, 5, 74, 25}},
        {"pinTopBtn", "QPushButton", {275, 5, 25, 25}},
        {"volumeLabel", "ClickableLabel", {255, 5, 25, 25}},
        {"castSubFuncBtn", "QPushButton", {300, 5, 25, 25}},
        {"changeResLabel", "QLabel", {29, 5, 32, 25}},
        {"micVolumeLabel", "ClickableLabel", {225, 5, 25, 25}},
        {"volumeSlider", "QSlider", {25, 0, 125, 22}},
        {"horizontalSlider", "localmedia::LocalVideoSlider", {0, 30, 391, 20}},
        {"micVolumeSlider", "QSlider", {25, 0, 161, 22}},
        {"micListsCmb", "CustomComboBox", {25, 0, 195, 22}},
        {"menuWidget", "MyMenuWidget", {80, 280, 120, 80}},
    };
    EXPECT_EQ(window_->objectName(), QStringLiteral("cameraWidget"));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Morvane"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* widget = window_->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), c.className);
        EXPECT_EQ(widget->geometry(), c.geometry);
    }
    EXPECT_NE(dynamic_cast<ozradragablewidget*>(form().widget), nullptr);
    EXPECT_TRUE(form().closeBtn->styleSheet().contains(QStringLiteral("rgb(251, 115, 115)")));
    EXPECT_FALSE(form().closeBtn->styleSheet().contains(QStringLiteral(":pressed")));
    EXPECT_EQ(form().volumeSlider->value(), media::processSpeakerLevels().volumePercent.load());
    EXPECT_TRUE(form().normalBtn->isHidden());
    EXPECT_TRUE(form().fpsLabel->isHidden());
}

// Ending a cast from the window, per source: which hub signals go out and
// which flags are raised.
TEST_F(PreviewWindowTest, OnConfirmPerSource) {
    struct Case {
        CastSourceKind source;
        int stopCast;
        int closeSockets;
        bool stopRequested;
    };
    const Case cases[] = {
        {CastSourceKind::None, 0, 0, false},      {CastSourceKind::AndroidCable, 1, 0, true},
        {CastSourceKind::AppleCable, 1, 0, true}, {CastSourceKind::AndroidWifi, 0, 1, true},
        {CastSourceKind::AppleWifi, 0, 0, false}, {CastSourceKind::LocalMedia, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.source));
        window_ = std::make_unique<cameraWidget>();
        receivers::currentCastSource.store(c.source);
        receivers::castStopRequested.store(false);
        int stopCast = 0;
        int closeSockets = 0;
        int writeSettings = 0;
        OzraIntermidate* hub = harness_->hub();
        auto a = QObject::connect(hub, &OzraIntermidate::stopCastSig, [&] { ++stopCast; });
        auto b =
            QObject::connect(hub, &OzraIntermidate::closeClientSocketSig, [&] { ++closeSockets; });
        auto d = QObject::connect(hub, &OzraIntermidate::writeMicSpeakerSettingSig,
                                  [&] { ++writeSettings; });
        const std::uint64_t pushNumber = window_->pushControl().devicePushCounter();
        window_->onConfirm();
        QObject::disconnect(a);
        QObject::disconnect(b);
        QObject::disconnect(d);
        EXPECT_EQ(stopCast, c.stopCast);
        EXPECT_EQ(closeSockets, c.closeSockets);
        EXPECT_EQ(writeSettings, 1);
        EXPECT_EQ(receivers::castStopRequested.load(), c.stopRequested);
        const bool device = static_cast<int>(c.source) >= 0 && static_cast<int>(c.source) <= 3;
        EXPECT_EQ(window_->pushControl().devicePushCounter(), pushNumber + (device ? 1 : 0));
    }
}

// The close event: only a close by the system (spontaneous), outside the
// final shutdown, of a shown window with a cast asks the user and keeps the
// window; every other close hides it without asking.
TEST_F(PreviewWindowTest, CloseEventAsksOnlyForTheUsersCloseOfACast) {
    struct Case {
        bool spontaneous;
        bool shuttingDown;
        bool visible;
        CastSourceKind source;
        bool asks;
    };
    const Case cases[] = {
        {true, false, true, CastSourceKind::AndroidWifi, true},
        {true, false, true, CastSourceKind::LocalMedia, true},
        {false, false, true, CastSourceKind::AndroidWifi, false},
        {true, true, true, CastSourceKind::AndroidWifi, false},
        {true, false, false, CastSourceKind::AndroidWifi, false},
        {true, false, true, CastSourceKind::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.spontaneous << c.shuttingDown << c.visible << static_cast<int>(c.source));
        window_ = std::make_unique<cameraWidget>();
        receivers::currentCastSource.store(c.source);
        shutdownInProgress() = c.shuttingDown;
        window_->setVisible(c.visible);
        int asked = 0;
        QObject::connect(harness_->hub(), &OzraIntermidate::popupDialogConfirmCloseCastSig,
                         window_.get(), [&] { ++asked; });
        bool closed = false;
        if (c.spontaneous) {
            // As the platform delivers the system's close (sendEvent would
            // clear the flag).
            QCloseEvent event;
            QSpontaneKeyEvent::setSpontaneous(&event);
            QApplication::instance()->notify(window_.get(), &event);
            closed = event.isAccepted();
        } else {
            closed = window_->close();
            EXPECT_FALSE(window_->isVisible());
        }
        shutdownInProgress() = false;
        EXPECT_EQ(asked, c.asks ? 1 : 0);
        EXPECT_EQ(closed, !c.asks);
    }
}

TEST_F(PreviewWindowTest, AlreadyHasCastNotices) {
    std::vector<int> codes;
    QObject::connect(harness_->hub(), &OzraIntermidate::popupNotificationSig, window_.get(),
                     [&](testDialogMsgCode code) { codes.push_back(code); });
    emit harness_->hub()->alreadyHasCastSig(1);
    emit harness_->hub()->alreadyHasCastSig(2);
    emit harness_->hub()->alreadyHasCastSig(7);
    EXPECT_EQ(codes, (std::vector<int>{5, 6, 6}));
}

TEST_F(PreviewWindowTest, RightClickMenuRowsPerSource) {
    struct Case {
        CastSourceKind source;
        int rows;
        bool crop;
        bool loop;
    };
    const Case cases[] = {
        {CastSourceKind::None, 9, true, false},
        {CastSourceKind::AndroidWifi, 10, true, false},
        {CastSourceKind::LocalMedia, 10, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.source));
        receivers::currentCastSource.store(c.source);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
        QCoreApplication::sendEvent(window_.get(), &event);
        auto* menu = window_->findChild<QMenu*>(QStringLiteral("previewContextMenu"));
        ASSERT_NE(menu, nullptr);
        QStringList texts;
        for (auto* row : menu->findChildren<MyMenuItemWidget*>()) {
            texts << row->textLabel()->text();
        }
        EXPECT_EQ(texts.size(), c.rows);
        EXPECT_EQ(texts.contains(QStringLiteral("裁剪为16:9")), c.crop);
        EXPECT_EQ(texts.contains(QStringLiteral("列表循环播放")), c.loop);
        EXPECT_GE(menu->width(), 162);
        menu->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The status notice, spinner and live button for every state of a push.
TEST_F(PreviewWindowTest, PushStatusPerState) {
    receivers::currentCastSource.store(CastSourceKind::AndroidWifi);
    window_->show();
    struct Case {
        int state;
        const char* text;
        QColor color;
        bool spinner;
        bool liveButton;
    };
    const Case cases[] = {
        {1, "正在连接推流服务器...", QColor(35, 111, 219, 220), true, false},
        {2, "推流已开始", QColor(24, 151, 96, 220), false, true},
        {3, "网络中断，正在重新连接...", QColor(213, 126, 24, 225), true, false},
        {4, "正在停止推流...", QColor(70, 78, 92, 220), false, false},
        {5, "推流已停止", QColor(197, 57, 57, 225), false, false},
        {0, "推流已停止", QColor(70, 78, 92, 220), false, false},
    };
    const std::uint64_t number = window_->pushControl().devicePushCounter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        if (c.state == 5) {
            continue;  // a failure opens a box: covered by the push tests
        }
        window_->pushControl().onPushState(0, c.state, QString(), number);
        EXPECT_EQ(window_->statusNotice()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(window_->statusNotice()->backgroundColor(), c.color);
        EXPECT_FALSE(window_->statusNotice()->isHidden());
        EXPECT_EQ(!window_->spinner()->isHidden(), c.spinner);
        EXPECT_EQ(!window_->liveButton()->isHidden(), c.liveButton);
    }
    // A report of an older push changes nothing.
    window_->pushControl().onPushState(0, 2, QString(), number + 7);
    EXPECT_EQ(window_->publisherState(), 0);
    // Without a cast everything is hidden.
    receivers::currentCastSource.store(CastSourceKind::None);
    window_->pushControl().onPushState(0, 1, QString(), number);
    EXPECT_TRUE(window_->statusNotice()->isHidden());
    EXPECT_TRUE(window_->spinner()->isHidden());
}

TEST_F(PreviewWindowTest, PinTwiceRestoresTheButtonAndTheWindow) {
    platform::RecordingWindowLayer layer;
    platform::installWindowLayer(&layer);
    const QString style = form().pinTopBtn->styleSheet();
    form().pinTopBtn->click();
    EXPECT_TRUE(layer.isKeptOnTop(*window_));
    EXPECT_EQ(form().pinTopBtn->toolTip(), QStringLiteral("已置顶"));
    emit harness_->hub()->signalLanguageChanged(0);
    EXPECT_EQ(form().pinTopBtn->toolTip(), QStringLiteral("已置顶"));
    form().pinTopBtn->click();
    EXPECT_FALSE(layer.isKeptOnTop(*window_));
    EXPECT_EQ(form().pinTopBtn->styleSheet(), style);
    EXPECT_EQ(layer.requests().size(), 2U);
    platform::installWindowLayer(nullptr);
}

// The microphone slider sends the gain slider * 3 / 100 on release, as a
// float, rising with the slider over its whole range.
TEST_F(PreviewWindowTest, MicrophoneGainIsMonotonic) {
    std::vector<float> sent;
    QObject::connect(harness_->hub(), &OzraIntermidate::setWasMicVolumeSig, window_.get(),
                     [&](float gain) { sent.push_back(gain); });
    for (int v = 0; v <= 100; ++v) {
        form().micVolumeSlider->setValue(v);
        emit form().micVolumeSlider->sliderReleased();
    }
    ASSERT_EQ(sent.size(), 101U);
    for (int v = 1; v <= 100; ++v) {
        EXPECT_GT(sent[static_cast<std::size_t>(v)], sent[static_cast<std::size_t>(v - 1)]) << v;
    }
    EXPECT_FLOAT_EQ(sent[1], 0.03f);
    EXPECT_FLOAT_EQ(sent[2], 0.06f);
    EXPECT_FLOAT_EQ(sent[100], 3.0f);
    // 0 mutes, a later release above 0 unmutes.
    EXPECT_FALSE(preview::microphoneMuted().load());
    form().micVolumeSlider->setValue(0);
    emit form().micVolumeSlider->sliderReleased();
    EXPECT_TRUE(preview::microphoneMuted().load());
    form().micVolumeSlider->setValue(40);
    emit form().micVolumeSlider->sliderReleased();
    EXPECT_FALSE(preview::microphoneMuted().load());
}

TEST_F(PreviewWindowTest, MicrophoneMirrorRestoresTheComboSignalState) {
    for (const bool blockedBefore : {false, true}) {
        form().micListsCmb->blockSignals(blockedBefore);
        window_->onUpdateCamUiMicIndex(3);
        EXPECT_EQ(form().micListsCmb->signalsBlocked(), blockedBefore);
        window_->onRequestLockCamMicIndex();
        EXPECT_EQ(form().micListsCmb->signalsBlocked(), blockedBefore);
    }
    form().micListsCmb->blockSignals(false);
    // Without microphones every index shows "No Mic".
    EXPECT_EQ(form().micListsCmb->currentIndex(), 0);
}

TEST_F(PreviewWindowTest, SpeakerSliderAtZeroCannotUnmute) {
    form().volumeSlider->setValue(0);
    EXPECT_TRUE(media::processSpeakerLevels().muted.load());
    window_->muteAudioSwitcher();
    EXPECT_TRUE(media::processSpeakerLevels().muted.load());
    form().volumeSlider->setValue(35);
    EXPECT_FALSE(media::processSpeakerLevels().muted.load());
    EXPECT_EQ(form().volueValueLabel->text(), QStringLiteral("35%"));
    media::processSpeakerLevels().volumePercent.store(50);
}

// The level the settings file keeps follows the user's moves of the
// speaker slider (keys, wheel, drag), not the window's own settings of it:
// a level the window sets is never taken for the user's choice.
TEST_F(PreviewWindowTest, OnlyTheUsersSpeakerMovesAreAChosenLevel) {
    SettingsValues& values = processSettings();
    values.speakerVolume = 80;
    values.audioValuesChanged = false;
    QSlider* slider = form().volumeSlider;
    slider->setValue(50);  // as a new window shows a reset live level
    EXPECT_EQ(media::processSpeakerLevels().volumePercent.load(), 50);
    EXPECT_EQ(values.speakerVolume, 80);
    EXPECT_FALSE(values.audioValuesChanged);
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(values.speakerVolume, slider->value());
    EXPECT_EQ(media::processSpeakerLevels().volumePercent.load(), slider->value());
    EXPECT_TRUE(values.audioValuesChanged);
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(values.speakerVolume, 0);
    EXPECT_TRUE(media::processSpeakerLevels().muted.load());
    slider->setValue(35);
    EXPECT_EQ(values.speakerVolume, 0);
    media::processSpeakerLevels().volumePercent.store(50);
    values.speakerVolume = 50;
    values.audioValuesChanged = false;
}

// A cast's end resets the speaker (50 %, not muted) after the window for
// the next cast was built from the old values: shown for that cast, the
// window shows the speaker as it plays, not the old mute. A microphone mute
// that carries over into the next cast shows as muted.
TEST_F(PreviewWindowTest, ShownWindowShowsTheSpeakerAndMicrophoneAsTheyAre) {
    const auto picture = [](const char* path) {
        return QPixmap(QString::fromLatin1(path))
            .scaled(15, 15, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .toImage();
    };
    const QImage speakerOn = picture(":/images/camera/volume.svg");
    const QImage speakerOff = picture(":/images/camera/mutelogo.svg");
    const QImage micOff = picture(":/images/camera/micMuteLogo.svg");
    ASSERT_NE(speakerOn, speakerOff);
    media::SpeakerLevels& speaker = media::processSpeakerLevels();

    // The last cast ended with the speaker at 0: the next window is built
    // with it, then the reset runs.
    speaker.volumePercent.store(0);
    window_ = std::make_unique<cameraWidget>();
    EXPECT_EQ(form().volumeSlider->value(), 0);
    speaker.volumePercent.store(50);
    speaker.muted.store(false);
    preview::microphoneMuted().store(true);
    window_->show();
    QApplication::processEvents();
    EXPECT_EQ(form().volumeSlider->value(), 50);
    EXPECT_EQ(form().volueValueLabel->text(), QStringLiteral("50%"));
    EXPECT_EQ(form().volumeLabel->pixmap().toImage(), speakerOn);
    EXPECT_EQ(form().volumeControlLabel->pixmap().toImage(), speakerOn);
    EXPECT_FALSE(speaker.muted.load()) << "showing writes nothing back";
    EXPECT_EQ(speaker.volumePercent.load(), 50);
    EXPECT_EQ(form().micVolumeLabel->pixmap().toImage(), micOff);

    // Muted while shown again: the muted picture.
    window_->hide();
    speaker.muted.store(true);
    window_->show();
    QApplication::processEvents();
    EXPECT_EQ(form().volumeLabel->pixmap().toImage(), speakerOff);
    window_->hide();
    speaker.muted.store(false);
    preview::microphoneMuted().store(false);
}

// In a right-to-left language the speaker and microphone pop-ups are
// mirrored (icon at the right, value at the left) and their sliders fill
// from their minimum at the right end (0 % shows no bar), also after a
// switch of direction while the window exists; the seek bar of local
// playback keeps running from left to right.
TEST_F(PreviewWindowTest, PopupSlidersFillFromTheirMinimumInRightToLeft) {
    window_->show();
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QApplication::setLayoutDirection(direction);
        QApplication::processEvents();
        window_->onVolumeControlClicked();
        window_->onMicVolumeCtrClicked();
        QApplication::processEvents();
        EXPECT_EQ(form().horizontalSlider->layoutDirection(), Qt::LeftToRight);
        const bool rightToLeft = direction == Qt::RightToLeft;
        const auto rowRunsTheRightWay = [rightToLeft](QWidget* icon, QWidget* slider,
                                                      QWidget* value) {
            const int iconX = icon->mapTo(icon->window(), QPoint(0, 0)).x();
            const int sliderX = slider->mapTo(slider->window(), QPoint(0, 0)).x();
            const int valueX = value->mapTo(value->window(), QPoint(0, 0)).x();
            return rightToLeft ? iconX > sliderX && sliderX > valueX
                               : iconX < sliderX && sliderX < valueX;
        };
        EXPECT_TRUE(rowRunsTheRightWay(form().volumeControlLabel, form().volumeSlider,
                                       form().volueValueLabel));
        EXPECT_TRUE(rowRunsTheRightWay(form().micVolumeCtrLabel, form().micVolumeSlider,
                                       form().micVolumeValueLabel));
        EXPECT_TRUE(rowRunsTheRightWay(form().micNoiseCtrLabel, form().micNoiseSlider,
                                       form().micNoiseValueLabel));
        for (QSlider* slider :
             {form().volumeSlider, form().micVolumeSlider, form().micNoiseSlider}) {
            SCOPED_TRACE(slider->objectName().toStdString());
            ASSERT_EQ(slider->layoutDirection(), direction);
            const QSignalBlocker blocker(slider);
            slider->setValue(0);
            const std::array<int, 3> none = ui::testing::filledThirds(slider);
            EXPECT_LE(none[0] + none[1] + none[2], 3) << "0 % fills nothing";
            slider->setValue(20);
            const std::array<int, 3> some = ui::testing::filledThirds(slider);
            const size_t minimumEnd = direction == Qt::RightToLeft ? 2 : 0;
            EXPECT_GT(some[minimumEnd], 0);
            EXPECT_EQ(some[2 - minimumEnd], 0);
            slider->setValue(100);
            const std::array<int, 3> full = ui::testing::filledThirds(slider);
            EXPECT_GT(full[0], 0);
            EXPECT_GT(full[2], 0);
        }
    }
    form().volumeControlWidget->hide();
    form().micSettingWidget->hide();
    window_->hide();
}

// The camera badge's red "on" dot stays in the camera part of the badge:
// the tier word drawn over the rest of it ("Ultra", "超清") stays clear.
TEST_F(PreviewWindowTest, TheCameraBadgeLeavesTheTierWordClear) {
    const QRect tier = form().changeResLabel->geometry();
    const QRect badge = form().liveStatusLabel->geometry();
    ASSERT_EQ(tier.y(), badge.y());
    for (const char* path : {":/images/camera/onLive.webp", ":/images/camera/notlive.png"}) {
        QImage image(QString::fromLatin1(path));
        ASSERT_FALSE(image.isNull()) << path;
        image = image.scaled(badge.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
        int red = 0;
        int redUnderTheWord = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 128 && c.red() > 200 && c.green() < 130 && c.blue() < 130) {
                    ++red;
                    redUnderTheWord += badge.x() + x >= tier.x() ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(redUnderTheWord, 0) << path;
        if (QString::fromLatin1(path).contains(QLatin1String("onLive"))) {
            EXPECT_GT(red, 4) << "the dot is drawn";
        }
    }
}

// The crop toggle before any geometry: no division by zero and no resize
// request; the window's size is unchanged by repeated toggles.
TEST_F(PreviewWindowTest, CropToggleWithoutGeometryAsksForNoSize) {
    receivers::currentCastSource.store(CastSourceKind::AndroidWifi);
    media::sourceIs16x9.store(false);
    int requests = 0;
    QObject::connect(harness_->hub(), &OzraIntermidate::changeWindowSizeSig, window_.get(),
                     [&](int, int, bool) { ++requests; });
    window_->onProportion16_9();
    window_->onProportion16_9();
    EXPECT_EQ(requests, 0);
    media::landscapeCrop16x9Enabled.store(false);
    media::portraitCrop16x9Enabled.store(false);
}

// Every style sheet of the window and its popups parses: Qt warns about
// one it cannot read each time the window is built or a popup shows.
TEST_F(PreviewWindowTest, StyleSheetsParseWithoutWarnings) {
    harness_->clearLog();
    auto window = std::make_unique<cameraWidget>();
    window->show();
    window->onVolumeControlClicked();
    window->onMicVolumeCtrClicked();
    (void)window->grab();
    (void)window->form().micSettingWidget->grab();
    window->form().micSettingWidget->hide();
    window->form().volumeControlWidget->hide();
    for (const QString& line : harness_->logLines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("QCssParser")) ||
                     line.contains(QStringLiteral("Could not parse")))
            << line.toStdString();
    }
}

// Prompts that end the cast while they are open: the preview window is
// deleted inside the prompt's nested loop, as the main window does when a
// phone leaves meanwhile.
class WindowDeletingPrompts : public preview::PushPrompts {
public:
    explicit WindowDeletingPrompts(cameraWidget* window) : window_(window) {}
    preview::PushEndpointAnswer askEndpoint(QWidget*) override {
        delete window_;
        return {true, QStringLiteral("rtmp://127.0.0.1:9/live"), QStringLiteral("k-1")};
    }
    void warn(QWidget*, const QString&) override {}
    bool confirmStop(QWidget*) override { return true; }

private:
    cameraWidget* window_;
};

TEST_F(PreviewWindowTest, ACastEndingInThePushDialogStartsNothing) {
    receivers::currentCastSource.store(CastSourceKind::AndroidWifi);
    QPointer<cameraWidget> window = window_.release();
    WindowDeletingPrompts prompts(window.data());
    preview::installPushPrompts(&prompts);
    window->pushControl().onStreamPushActionTriggered();
    preview::installPushPrompts(nullptr);
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(
        livestream::DeviceRtmpVideoSource<livestream::DeviceSource::AndroidWifi>::instance()
            .isRunning());
    EXPECT_FALSE(livestream::LocalMediaRtmpAudioEncoder::instance().isRunning());
}

// The program's own prompts when their parent goes inside their loop: the
// dialog or box goes with it and counts as refused.
TEST_F(PreviewWindowTest, ProgramPromptsSurviveTheirParentsDeletion) {
    preview::MessageBoxPushPrompts prompts;
    struct Case {
        const char* what;
        std::function<bool(QWidget*)> ask;
    };
    const Case cases[] = {
        {"push dialog", [&](QWidget* p) { return prompts.askEndpoint(p).accepted; }},
        {"stop question", [&](QWidget* p) { return prompts.confirmStop(p); }},
        {"warning",
         [&](QWidget* p) {
             prompts.warn(p, QStringLiteral("x"));
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QWidget> parent = new QWidget();
        parent->show();
        QTimer::singleShot(0, parent.data(), [&parent] { delete parent.data(); });
        EXPECT_FALSE(c.ask(parent.data()));
        EXPECT_TRUE(parent.isNull());
    }
}

}  // namespace

namespace {

// The window as drawn in normal mode with its push status, and with the
// microphone popup; OZRA_PREVIEW_SCREENSHOTS names a folder to keep the
// pictures in for a person to look at.
TEST_F(PreviewWindowTest, RendersTheNormalWindow) {
    receivers::currentCastSource.store(CastSourceKind::AndroidWifi);
    window_->resize(400, 855);
    window_->show();
    window_->OnStandardResTriggered();
    window_->onUpdateLiveLogo();
    window_->pushControl().onPushState(0, 2, QString(), window_->pushControl().devicePushCounter());
    const QImage image = window_->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(400, 855));
    // The title bar is white, the picture area black.
    EXPECT_EQ(image.pixelColor(150, 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(200, 400), QColor(Qt::black));
    const QByteArray folder = qgetenv("OZRA_PREVIEW_SCREENSHOTS");
    if (!folder.isEmpty()) {
        image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/preview-normal.png"));
        window_->overlay()->grab().save(QString::fromLocal8Bit(folder) +
                                        QStringLiteral("/preview-overlay.png"));
    }
}

}  // namespace
