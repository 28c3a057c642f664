// The main window's microphone side wired to the recording stand-in of the
// microphone library, a scripted endpoint layer and a bridge on a private
// hub: what the stored settings and the windows' hub signals make the
// library do, in order, and the speaker volume's one variable.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "media/audio/SpeakerLevels.h"
#include "media/mic/SourcePcmBridge.h"
#include "media/mic/WasapiLoopbackCapture.h"
#include "media/mic/tests/RecorderControl.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "platform/audio/ScriptedAudioBackend.h"
#include "platform/secret/SecretStore.h"
#include "shell/CameraLibraryStarter.h"
#include "shell/MainWindow.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/tests/TestApp.h"

namespace {

using Calls = std::vector<std::string>;
using shell::testing::testApp;
using shell::testing::waitUntil;

class QuietCameraStarter final : public shell::CameraLibraryStarter {
public:
    Outcome initVirtualCameraLibrary(const QString&) override { return Outcome::Started; }
};

class ShellAudioWiring : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // A private world: nothing of the user's configuration is read or
        // written.
        for (const char* name : {"home", "config", "data", "cache", "run"}) {
            QDir().mkpath(dir_.filePath(QLatin1String(name)));
        }
        QFile::setPermissions(dir_.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", dir_.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", dir_.filePath(QStringLiteral("cache")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", dir_.filePath(QStringLiteral("run")).toLocal8Bit());
        qputenv("SDL_VIDEODRIVER", "offscreen");
        qputenv("SDL_AUDIODRIVER", "dummy");
        testApp();
        ASSERT_TRUE(recorder_.valid());
        recorder_.reset();
        // The values a new process starts with.
        SettingsValues& values = processSettings();
        values.micIndex = 0;
        values.micVolume = 50;
        values.noiseVolume = 50;
        values.audioSceneMode = 0;
        values.askOnClose = true;
        media::processSpeakerLevels().volumePercent.store(50);
        secrets_ = std::make_unique<platform::SecretStore>(
            dir_.filePath(QStringLiteral("keys/protected-store.key")).toStdString());
        backend_ = std::make_shared<platform::audio::ScriptedAudioBackend>();
        format_ =
            platform::audio::AudioFormat::make(platform::audio::SampleEncoding::Pcm, 48000, 1, 16);
        bridge_ = std::make_unique<media::SourcePcmBridge>(hub_, libraryPath());
    }
    void TearDown() override {
        window_.reset();
        bridge_.reset();
        recorder_.reset();
    }

    static std::string libraryPath() { return media::test::RecorderControl::libraryPath(); }

    std::string addMic(const std::string& name) {
        return backend_->addCaptureEndpoint(name, format_)->info().id;
    }

    void writeIni(const QByteArray& text) {
        QDir().mkpath(QFileInfo(iniPath()).path());
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    void build() {
        shell::MainWindowServices services{camera_, *secrets_, iniPath(), dir_.path()};
        services.audioDevices = [this] {
            shell::AudioDeviceSettings::Dependencies deps;
            deps.lister = shell::makePlatformCaptureEndpointLister(backend_);
            auto backend = backend_;
            deps.makeController = [backend](QObject* parent) {
                return new media::WasapiLoopbackCapture(parent, libraryPath(), backend);
            };
            deps.bridge = bridge_.get();
            deps.setLiveStreamMicrophone = [this](const std::wstring& id) {
                liveStreamIds_.push_back(QString::fromStdWString(id).toStdString());
            };
            return deps;
        };
        window_ = std::make_unique<shell::MainWindow>(services);
    }

    QString iniPath() const { return dir_.filePath(QStringLiteral("config/Morvane/morvane.ini")); }

    QString iniValue(const QString& key) const {
        QSettings settings(iniPath(), QSettings::IniFormat);
        return settings.value(key).toString();
    }

    QTemporaryDir dir_;
    media::test::RecorderControl recorder_;
    QuietCameraStarter camera_;
    std::unique_ptr<platform::SecretStore> secrets_;
    std::shared_ptr<platform::audio::ScriptedAudioBackend> backend_;
    platform::audio::AudioFormat format_;
    media::SourcePcmHub hub_;
    std::unique_ptr<media::SourcePcmBridge> bridge_;
    std::vector<std::string> liveStreamIds_;
    std::unique_ptr<shell::MainWindow> window_;
};

// Construction makes the controller but calls nothing in the library (its
// first call loads it); once the first picture is out the working mode is
// set, the microphones are listed and the physical microphone switched in
// before the stored choice is checked against the list. The stored choice,
// levels and mode reach the library only when a cast starts, in the order choice, volume, noise,
// mode, then the bridge. The cast end stops the bridge; the final shutdown stage switches the
// physical microphone off and removes the controller.
TEST_F(ShellAudioWiring, StoredMicrophoneSettingsReachTheLibraryInOrder) {
    addMic("Desk mic");
    const std::string headsetId = addMic("Headset");
    addMic("Ozra Virtual Microphone");  // the product's own: not listed
    writeIni(
        "[CacheInfo]\nmicIndex=1\nmicVolume=70\nnoiseVolume=20\naudioSceneMode=1\n"
        "speakerVolume=30\n");
    build();
    EXPECT_EQ(recorder_.calls(), Calls{});
    window_->show();
    ASSERT_TRUE(waitUntil([this] { return window_->startUpFinished(); }));
    EXPECT_EQ(recorder_.calls(), (Calls{"setTeskarmicWorkingMode(0)", "startMorvaneMic(1)"}));
    shell::AudioDeviceSettings* audio = window_->audioDevices();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->microphoneNames(), (QStringList{"Desk mic", "Headset"}));
    EXPECT_TRUE(audio->hasPhysicalMicrophone());
    // One variable each: what the file gave the program is what the
    // microphone side reads.
    EXPECT_EQ(processSettings().micIndex, 1);
    EXPECT_EQ(audio->micIndex(), 1);
    EXPECT_EQ(audio->micVolume(), 70);
    EXPECT_EQ(audio->noiseVolume(), 20);
    EXPECT_EQ(audio->audioSceneMode(), 1);
    EXPECT_EQ(media::processSpeakerLevels().volumePercent.load(), 30);
    EXPECT_FALSE(media::processSpeakerLevels().muted.load());

    std::vector<std::tuple<int, int, int>> initParameters;
    QObject::connect(window_->hub(), &OzraIntermidate::initMicParametersSig, window_.get(),
                     [&](int index, int volume, int noise) {
                         initParameters.emplace_back(index, volume, noise);
                     });
    recorder_.reset();
    liveStreamIds_.clear();
    emit window_->hub()->startCastSig();
    EXPECT_EQ(
        recorder_.calls(),
        (Calls{"setRealMicIndex(1)", "startMorvaneMic(1)", "changeMicVolume(210)",
               "changeMicNoise(20)", "setTeskarmicWorkingMode(1)", "startSystemAudioPlaying(1)"}));
    EXPECT_EQ(liveStreamIds_, Calls{headsetId});
    EXPECT_EQ(initParameters, (std::vector<std::tuple<int, int, int>>{{1, 70, 20}}));
    EXPECT_TRUE(bridge_->isRunning());
    EXPECT_FALSE(window_->isVisible());

    recorder_.reset();
    emit window_->hub()->stopCastSig();
    EXPECT_EQ(recorder_.calls(), Calls{"startSystemAudioPlaying(0)"});
    EXPECT_FALSE(bridge_->isRunning());
    EXPECT_TRUE(window_->isVisible());

    // A second cast runs the bridge again; the shutdown stops it before it
    // switches the physical microphone off.
    emit window_->hub()->startCastSig();
    ASSERT_TRUE(bridge_->isRunning());
    recorder_.reset();
    window_->onCloseWindow();
    window_->beginFinalShutdown();
    ASSERT_TRUE(waitUntil([&] { return window_->shutdownComplete(); }, 30000));
    EXPECT_EQ(recorder_.calls(), (Calls{"startSystemAudioPlaying(0)", "startMorvaneMic(0)"}));
    EXPECT_FALSE(bridge_->isRunning());
    EXPECT_EQ(audio->loopbackCapture(), nullptr);
}

// The settings and preview windows write the shared values and reach the
// library through the hub; the volume signal's float is truncated.
TEST_F(ShellAudioWiring, HubSignalsDriveTheControllerAndTheListRefresh) {
    addMic("Desk mic");
    build();
    // The settings window that sends these is opened after the microphones
    // are listed (the first picture's step).
    window_->show();
    ASSERT_TRUE(waitUntil([this] { return window_->startUpFinished(); }));
    OzraIntermidate* hub = window_->hub();
    recorder_.reset();
    struct Case {
        const char* what;
        std::function<void()> send;
        Calls calls;
    };
    const Case cases[] = {
        {"index",
         [&] { emit hub->setWasMicIndexSig(0); },
         {"setRealMicIndex(0)", "startMorvaneMic(1)"}},
        {"index out of range",
         [&] { emit hub->setWasMicIndexSig(4); },
         {"startMorvaneMic(0)", "setRealMicIndex(-1)"}},
        {"gain 2.91 reaches the library whole",
         [&] { emit hub->setWasMicVolumeSig(2.91f); },
         {"changeMicVolume(291)"}},
        {"gain 1.5", [&] { emit hub->setWasMicVolumeSig(1.5f); }, {"changeMicVolume(150)"}},
        {"noise", [&] { emit hub->setWasMicNoiseSig(90); }, {"changeMicNoise(30)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.reset();
        c.send();
        EXPECT_EQ(recorder_.calls(), c.calls);
    }

    // A microphone plugged in: the list grows, the choice goes to the first
    // one and the hub tells the windows.
    int refreshed = 0;
    QObject::connect(hub, &OzraIntermidate::microphoneListRefreshedSig, window_.get(),
                     [&] { ++refreshed; });
    processSettings().micIndex = -1;
    const std::string usbId = addMic("USB mic");
    recorder_.reset();
    emit hub->refreshMicrophonesRequestedSig();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(window_->audioDevices()->microphoneNames(), (QStringList{"Desk mic", "USB mic"}));
    EXPECT_EQ(processSettings().micIndex, 0);
    EXPECT_EQ(recorder_.calls(), (Calls{"setRealMicIndex(0)", "startMorvaneMic(1)"}));
}

// The writer saves the speaker level the user chose with the microphone
// values (not the live level, which the program may have set), and the
// next start reads it back into both.
TEST_F(ShellAudioWiring, SpeakerVolumeRoundTripsThroughThePlayersLevel) {
    addMic("Desk mic");
    build();
    EXPECT_EQ(media::processSpeakerLevels().volumePercent.load(), 50) << "first run";
    processSettings().speakerVolume = 65;
    media::processSpeakerLevels().volumePercent.store(50);
    processSettings().micVolume = 44;
    processSettings().noiseVolume = 12;
    processSettings().micIndex = 0;
    emit window_->hub()->writeMicSpeakerSettingSig();
    EXPECT_EQ(iniValue(QStringLiteral("CacheInfo/speakerVolume")), QStringLiteral("65"));
    EXPECT_EQ(iniValue(QStringLiteral("CacheInfo/micVolume")), QStringLiteral("44"));
    EXPECT_EQ(iniValue(QStringLiteral("CacheInfo/noiseVolume")), QStringLiteral("12"));
    EXPECT_EQ(iniValue(QStringLiteral("CacheInfo/micIndex")), QStringLiteral("0"));

    // The next start, with the values a new process has.
    window_.reset();
    media::processSpeakerLevels().volumePercent.store(50);
    processSettings().speakerVolume = 50;
    processSettings().micVolume = 50;
    build();
    EXPECT_EQ(media::processSpeakerLevels().volumePercent.load(), 65);
    EXPECT_EQ(processSettings().speakerVolume, 65);
    EXPECT_EQ(window_->audioDevices()->micVolume(), 44);
}

}  // namespace
