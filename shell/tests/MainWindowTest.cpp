#include <atomic>
#include <memory>
#include <new>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "media/audio/SpeakerLevels.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/mic/WasapiLoopbackCapture.h"
#include "media/session/MediaNotifier.h"
#include "media/session/SessionFlags.h"
#include "platform/audio/ScriptedAudioBackend.h"
#include "platform/secret/SecretStore.h"
#include "preview/cameraWidget.h"
#include "receivers/androidwifi/OzraAudioTcpServer.h"
#include "receivers/androidwifi/OzraVideoTcpServer.h"
#include "receivers/castsource/CastViewInstance.h"
#include "shell/AppConfig.h"
#include "shell/CameraLibraryStarter.h"
#include "shell/MainWindow.h"
#include "shell/NotificationCenter.h"
#include "shell/casts/CastReceiverControl.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/tests/MainWindowFixture.h"
#include "shell/tests/TestApp.h"

namespace {

using shell::testing::testApp;
using shell::testing::waitUntil;

using shell::testing::capturedLines;

int indexOf(const QStringList& lines, const QString& text) {
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(text)) {
            return i;
        }
    }
    return -1;
}

// Runs until stopped by the test; ignores quit(), like a worker that is
// still cleaning up.
class BusyThread : public QThread {
public:
    std::atomic<bool> release{false};

protected:
    void run() override {
        while (!release.load()) {
            QThread::msleep(5);
        }
    }
};

class MainWindowTest : public shell::testing::MainWindowFixture {};

TEST_F(MainWindowTest, StartUpScheduleRunsInOrderAndCallsCameraBinding) {
    build();
    EXPECT_NE(ozraHub(), nullptr);
    ASSERT_NE(appSettings(), nullptr);
    EXPECT_EQ(appSettings()->fileName(), iniPath());
    // The preview window comes once the first picture is out.
    EXPECT_EQ(previewWindow(), nullptr);
    window_->show();
    ASSERT_TRUE(waitUntil([this] { return window_->startUpFinished(); }));
    ASSERT_NE(previewWindow(), nullptr);
    EXPECT_FALSE(previewWindow()->isVisible());
    ASSERT_TRUE(waitUntil(
        [] { return indexOf(capturedLines(), QStringLiteral("1000 ms: phone-app link")) >= 0; }));
    const QStringList lines = capturedLines();
    const QStringList order = {
        QStringLiteral("主界面加载完成"),
        QStringLiteral("开始准备投屏窗口..."),
        QStringLiteral("用户配置加载完成"),
        QStringLiteral("虚拟相机加载完成"),
        QStringLiteral("[shell/startup] 0 ms: support-contact request"),
        QStringLiteral("[shell/startup] after the first picture"),
        // The sound system is asked once the first picture is out.
        QStringLiteral("系统配置已加载"),
        QStringLiteral("开始检测音视频驱动..."),
        QStringLiteral("检测音视频驱动完成"),
        QStringLiteral("投屏窗口准备完成"),
        QStringLiteral("[shell/startup] 300 ms: camera library and update check"),
        QStringLiteral("[account/update] no account service is configured: no update check"),
        QStringLiteral("[test/camera] InitVcam"),
        QStringLiteral("[shell/startup] 800 ms: start-up files"),
        QStringLiteral("[shell/startup] 1000 ms: phone-app link request"),
    };
    int last = -1;
    for (const QString& step : order) {
        const int at = indexOf(lines, step);
        EXPECT_GT(at, last) << step.toStdString();
        last = at;
    }
    EXPECT_EQ(camera_.calls, 1);
    EXPECT_TRUE(camera_.path.endsWith(QStringLiteral("/verImg.bmp")));
}

TEST_F(MainWindowTest, StoredAccountSignsInAfterTheEventLoopTurns) {
    QDir().mkpath(dir_.filePath(QStringLiteral("Morvane")));
    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[FormatInfo]\npinTopCkbx=true\n[UserInfo]\nemail=a@example.test\n");
    file.close();
    accountSignedIn().store(false);
    build();
    EXPECT_FALSE(accountSignedIn().load());
    EXPECT_TRUE(window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_TRUE(waitUntil([] { return accountSignedIn().load(); }));
    EXPECT_EQ(signedInAccount().email, QStringLiteral("a@example.test"));

    // The signed-in account starts the Android Wi-Fi receivers once; the
    // staged shutdown stops them.
    CastReceiverControl* casts = window_->castReceivers();
    ASSERT_NE(casts, nullptr);
    EXPECT_TRUE(casts->castsEnabled());
    ASSERT_NE(casts->videoServer(), nullptr);
    ASSERT_NE(casts->audioServer(), nullptr);
    EXPECT_TRUE(casts->videoServer()->isListening());
    EXPECT_TRUE(casts->audioServer()->isListening());
    EXPECT_FALSE(casts->enableAllCasts());
    // The frame-rate thread is the window's own, so the final stage waits
    // for it.
    QPointer<QThread> fps = window_->findChild<QThread*>(QStringLiteral("fps"));
    ASSERT_FALSE(fps.isNull());
    window_->onCloseWindow();
    window_->beginFinalShutdown();
    EXPECT_EQ(casts->videoServer(), nullptr);
    EXPECT_EQ(casts->audioServer(), nullptr);
    EXPECT_TRUE(casts->appQuitting().load());
    ASSERT_TRUE(waitUntil([&] { return window_->shutdownComplete(); }));
    EXPECT_TRUE(fps.isNull() || fps->isFinished());
}

TEST_F(MainWindowTest, PendingShutdownIsCancelledButFinalStageIsNot) {
    build();
    window_->show();
    window_->onCloseWindow();
    EXPECT_TRUE(window_->shutdownRequested());
    EXPECT_FALSE(window_->isVisible());
    window_->onCloseWindow();  // a second close in stage one changes nothing
    EXPECT_TRUE(window_->cancelPendingShutdown());
    EXPECT_FALSE(window_->shutdownRequested());
    EXPECT_TRUE(window_->isVisible());
    EXPECT_GE(indexOf(capturedLines(),
                      QStringLiteral("Pending final shutdown cancelled by a new launch request")),
              0);

    // Final stage held by an owned thread: no cancelling, settings saved and
    // the loop quit only once the thread ends.
    auto* busy = new BusyThread;
    busy->setParent(window_.get());
    busy->start();
    processSettings().fpsSetting = 90;
    window_->onCloseWindow();
    window_->beginFinalShutdown();
    EXPECT_TRUE(window_->shutdownStarted());
    EXPECT_TRUE(shutdownInProgress());
    EXPECT_FALSE(window_->shutdownComplete());
    EXPECT_FALSE(window_->cancelPendingShutdown());
    // The language page stored the first-run language at start-up; the
    // final stage's values are not written yet.
    {
        QFile early(iniPath());
        EXPECT_FALSE(early.open(QIODevice::ReadOnly) && early.readAll().contains("fps=90"));
    }
    busy->release = true;
    ASSERT_TRUE(waitUntil([&] { return window_->shutdownComplete(); }));
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("fps=90"));
    EXPECT_EQ(ozraHub(), nullptr);
    EXPECT_EQ(previewWindow(), nullptr);
    EXPECT_EQ(appSettings(), nullptr);
}

// A cast that ends without its audio writer (the phone ended it, or the
// program quit during it): the final stage still stores the microphone and
// speaker values the user changed, and the speaker level they chose rather
// than a live level the program set. The next window starts with them.
TEST_F(MainWindowTest, FinalStageStoresTheAudioValuesTheUserChanged) {
    SettingsValues& values = processSettings();
    build();
    window_->onCloseWindow();
    window_->beginFinalShutdown();
    ASSERT_TRUE(waitUntil([&] { return window_->shutdownComplete(); }));
    QSettings untouched(iniPath(), QSettings::IniFormat);
    EXPECT_FALSE(untouched.contains(QStringLiteral("CacheInfo/speakerVolume")));
    EXPECT_FALSE(untouched.contains(QStringLiteral("CacheInfo/micVolume")));
    window_.reset();

    build();
    // As the preview window does on the user's moves.
    values.micVolume = 30;
    emit window_->hub()->setWasMicVolumeSig(0.9f);
    values.speakerVolume = 80;
    media::processSpeakerLevels().volumePercent.store(50);
    window_->onCloseWindow();
    window_->beginFinalShutdown();
    ASSERT_TRUE(waitUntil([&] { return window_->shutdownComplete(); }));
    window_.reset();
    QSettings stored(iniPath(), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("CacheInfo/speakerVolume")).toInt(), 80);
    EXPECT_EQ(stored.value(QStringLiteral("CacheInfo/micVolume")).toInt(), 30);

    values.~SettingsValues();
    new (&values) SettingsValues;
    build();
    EXPECT_EQ(media::processSpeakerLevels().volumePercent.load(), 80);
    EXPECT_EQ(values.micVolume, 30);
    EXPECT_FALSE(values.audioValuesChanged);
    media::processSpeakerLevels().volumePercent.store(50);
}

TEST_F(MainWindowTest, CastViewIsWiredAndRebuiltAfterEachCast) {
    // The stored default switches the camera on.
    QDir().mkpath(dir_.filePath(QStringLiteral("Morvane")));
    {
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=true\nfps=30\n"
            "resolution=1080\ntipWhenClose=true\npinTopCkbx=false\nwifiCast=720P\n");
    }
    media::virtualCameraEnabled.store(false);
    build();
    EXPECT_TRUE(media::virtualCameraEnabled.load());

    // A window that is not shown builds its preview window at the first turn
    // of the event loop.
    ASSERT_TRUE(waitUntil([this] { return window_->startUpFinished(); }));
    // The video road's notifications reach the hub.
    media::MediaNotifier* notifier = media::MediaNotifier::instance();
    ASSERT_NE(notifier, nullptr);
    int sizeRequests = 0;
    QObject::connect(ozraHub(), &OzraIntermidate::changeWindowSizeSig, ozraHub(),
                     [&](int w, int h, bool) { sizeRequests += (w == 400 && h == 800) ? 1 : 0; });
    emit notifier->changeWindowSizeSig(400, 800, false);
    EXPECT_EQ(sizeRequests, 1);

    QPointer<cameraWidget> first = previewWindow();
    ASSERT_FALSE(first.isNull());
    ASSERT_NE(first->castView(), nullptr);
    EXPECT_EQ(receivers::castViewInstance().view, first->castView());
    // The request sizes the picture; the window adds its 35-pixel title band.
    EXPECT_EQ(first->size(), QSize(400, 800 + 35));
    EXPECT_EQ(first->castView()->geometry(), QRect(0, 35, 400, 800));

    // A cast: the preview shows; at its end a fresh hidden preview window
    // takes the cast view's place and the old one goes.
    ASSERT_TRUE(window_->castReceivers()->enableAllCasts());
    emit ozraHub()->startCastSig();
    EXPECT_TRUE(first->isVisible());
    emit ozraHub()->stopCastSig();
    cameraWidget* second = previewWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(receivers::castViewInstance().view, second->castView());
    // Outside a running event loop deferred deletions run only on request.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(receivers::castViewInstance().view, second->castView());

    // The switch flips the process value and the stored default together.
    second->vcamSlotsSwitcher();
    EXPECT_FALSE(media::virtualCameraEnabled.load());
    EXPECT_FALSE(processSettings().virtualCameraEnabled.load());
    second->vcamSlotsSwitcher();
    EXPECT_TRUE(media::virtualCameraEnabled.load());
    media::virtualCameraEnabled.store(false);
    processSettings().virtualCameraEnabled.store(false);
}

}  // namespace
