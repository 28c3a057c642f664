// The preview window inside the program's own main window, on real roads:
// the simulated iPhone casts over the simulated USB bus (or a local clip
// plays), the real camera library keeps its shared section, SDL's disk
// driver is the speaker, and nginx with its RTMP module is the push server.
// The push dialog and the boxes are answered by a script (the window's
// prompts seam); everything else is the program's.
//
// Checked: a push of the cast and of a local clip from the title-bar menu
// reaches the server with one H.264 and one AAC stream and stops with the
// stopped notice; a push to a closed port shows the failure text; the key
// is in no log line; the tier and 16:9 output sizes in the camera section;
// the speaker level on the disk output following the slider and the mute.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "livestream/encoders/audio/LocalMediaRtmpAudioCapture.h"
#include "livestream/encoders/tests/support/LiveStreamTestSupport.h"
#include "livestream/publisher/rtmp/LocalMediaRtmpPublisher.h"
#include "livestream/publisher/tests/support/PublishTestSupport.h"
#include "localmedia/player/LocalMediaOutputGeometry.h"
#include "localmedia/playlist/LocalPlaylist.h"
#include "localmedia/tests/support/ClipMaker.h"
#include "media/audio/SpeakerLevels.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/camera/CameraLibrary.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/OutputGeometry.h"
#include "media/mic/WasapiLoopbackCapture.h"
#include "media/session/SessionFlags.h"
#include "media/tests/support/TestStreamMaker.h"
#include "platform/audio/ScriptedAudioBackend.h"
#include "platform/secret/SecretStore.h"
#include "platform/shm/SharedSection.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "platform/usb/UsbContext.h"
#include "preview/cameraWidget.h"
#include "preview/form/Ui_cameraWidget.h"
#include "preview/overlay/RoundedStatusOverlayLabel.h"
#include "preview/push/PushControl.h"
#include "preview/push/PushPrompts.h"
#include "receivers/castsource/CastSession.h"
#include "shell/AppConfig.h"
#include "shell/CameraBindingStarter.h"
#include "shell/MainWindow.h"
#include "shell/audiodevices/AudioDeviceSettings.h"
#include "shell/cables/AppleCableControl.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/tests/TestApp.h"
#include "tools/iphone_sim/SimulatedIphone.h"
#include "ui/kit/CustomComboBox.h"
#include "ui/kit/TeskarText.h"
#include "vcam/CameraSharedLayout.h"
#include "vcam/CameraSharedMemory.h"
#include "vmic/tests/support/SectionReader.h"

namespace {

using shell::testing::testApp;
using shell::testing::waitUntil;
using tools::iphone::Script;
using tools::iphone::SimulatedIphone;

const QString kKey = QStringLiteral("pv-Key-7Gq2rXw9");

// Every log line of the test program, for the check that the key is in
// none of them.
std::mutex logMutex;
std::vector<QString> logLines;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    {
        std::lock_guard lock(logMutex);
        logLines.push_back(text);
    }
    if (type != QtDebugMsg && type != QtInfoMsg && previousHandler != nullptr) {
        previousHandler(type, context, text);
    }
}

bool logHolds(const QString& text) {
    std::lock_guard lock(logMutex);
    for (const QString& line : logLines) {
        if (line.contains(text)) {
            return true;
        }
    }
    return false;
}

// The push dialog and the boxes, answered by the test.
class ScriptedPrompts : public preview::PushPrompts {
public:
    preview::PushEndpointAnswer askEndpoint(QWidget*) override {
        ++asked;
        return {true, serverUrl, kKey};
    }
    void warn(QWidget*, const QString& text) override { warnings.push_back(text); }
    bool confirmStop(QWidget*) override { return true; }

    QString serverUrl;
    int asked = 0;
    std::vector<QString> warnings;
};

std::vector<std::uint8_t> annexB(const media::testing::EncodedStream& stream) {
    std::vector<std::uint8_t> out;
    for (const auto& unit : stream.units) {
        out.insert(out.end(), unit.bytes.begin(), unit.bytes.end());
    }
    return out;
}

// The codecs of a recorded push, in stream order.
QStringList streamCodecs(const std::string& file) {
    const QJsonObject probe = livestream::testing::ffprobe(
        {"-v", "error", "-show_streams", QString::fromStdString(file)});
    QStringList codecs;
    for (const QJsonValue& value : probe.value("streams").toArray()) {
        const QJsonObject s = value.toObject();
        codecs << s.value("codec_type").toString() + QLatin1Char(':') +
                      s.value("codec_name").toString();
    }
    codecs.sort();
    return codecs;
}

qint64 fileSize(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).size();
}

class PreviewProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        binFolder = QDir::currentPath();
        // One namespace for the whole program: the camera library, once
        // loaded, keeps the section it opened first.
        setenv("OZRA_IPC_NAMESPACE", ("pvprog" + std::to_string(::getpid())).c_str(), 1);
        setenv("OZRA_REGISTRY_DIR", (dir.path() + "/registry").toLocal8Bit().constData(), 1);
        setenv("XDG_DATA_HOME", (dir.path() + "/data").toLocal8Bit().constData(), 1);
        speaker = dir.path() + "/speaker.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", speaker.toLocal8Bit().constData(), 1);
        setenv("SDL_DISKAUDIODELAY", "10", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        testApp();
        previousHandler = qInstallMessageHandler(captureMessage);
        shell::appConfig().discoveryEnabled = false;
        shell::appConfig().androidVideoPort = 0;
        shell::appConfig().androidAudioPort = 0;
        shell::appConfig().discoveryHttpPort = 0;
        receivers::castStopRequested.store(false);
        receivers::resetCastSource();

        busPath = dir.path() + "/usb.sock";
        bus = std::make_shared<platform::usb::SimulatedUsbBus>(busPath.toStdString());
        std::string error;
        ASSERT_TRUE(bus->start(&error)) << error;
        setenv(platform::usb::kSimulatedBusVariable, busPath.toLocal8Bit().constData(), 1);

        QDir().mkpath(dir.filePath(QStringLiteral("Morvane")));
        QFile ini(dir.filePath(QStringLiteral("Morvane/morvane.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=true\nfps=30\n"
            "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
            "[CacheInfo]\nspeakerVolume=100\nmicIndex=-1\nmicVolume=100\nnoiseVolume=0\n");
        ini.close();
        secrets = std::make_unique<platform::SecretStore>(
            dir.filePath(QStringLiteral("keys/protected-store.key")).toStdString());
        preview::installPushPrompts(&prompts);
    }

    void TearDown() override {
        preview::installPushPrompts(nullptr);
        window.reset();
        if (phone) {
            bus->detach(*phone);
        }
        bus->stop();
        unsetenv(platform::usb::kSimulatedBusVariable);
        media::virtualCameraEnabled.store(false);
        media::landscapeCrop16x9Enabled.store(false);
        media::portraitCrop16x9Enabled.store(false);
        receivers::resetCastSource();
        localmedia::localPlaylist().clear();
        qInstallMessageHandler(previousHandler);
        if (HasFailure()) {
            std::lock_guard lock(logMutex);
            for (const QString& line : logLines) {
                std::cout << line.toStdString() << '\n';
            }
        }
        std::lock_guard lock(logMutex);
        logLines.clear();
    }

    // `realMicrophone`: the platform's capture devices and the microphone
    // library beside the program (else none of either, or, with
    // `listedMicrophone`, one listed microphone that no capture can open).
    void build(bool realMicrophone = false, bool listedMicrophone = false) {
        shell::MainWindowServices services{
            camera, *secrets, dir.filePath(QStringLiteral("Morvane/morvane.ini")), binFolder};
        if (!realMicrophone) {
            services.audioDevices = [this, listedMicrophone] {
                shell::AudioDeviceSettings::Dependencies deps;
                auto backend = std::make_shared<platform::audio::ScriptedAudioBackend>();
                if (listedMicrophone) {
                    backend->addCaptureEndpoint(
                        "Headset microphone",
                        platform::audio::AudioFormat::make(platform::audio::SampleEncoding::Float,
                                                           48000, 2, 32));
                }
                deps.lister = shell::makePlatformCaptureEndpointLister(backend);
                const std::string library =
                    dir.filePath(QStringLiteral("no-mic/MorvaneMic.so")).toStdString();
                deps.makeController = [backend, library](QObject* parent) {
                    return new media::WasapiLoopbackCapture(parent, library, backend);
                };
                return deps;
            };
        }
        window = std::make_unique<shell::MainWindow>(services);
        ASSERT_TRUE(window->startCameraLibraryAndUpdateCheck());
    }

    // The simulated iPhone casts a `width` x `height` clip with a 1 kHz tone
    // until it is closed; returns once the preview shows it.
    void castFromPhone(int width, int height) {
        media::testing::StreamRecipe recipe;
        recipe.width = width;
        recipe.height = height;
        recipe.frames = 30;
        recipe.gop = 15;
        recipe.fps = 30;
        const auto stream = media::testing::makeStream(recipe);
        ASSERT_TRUE(stream.ok());
        Script s;
        s.clip = tools::iphone::clipFromAnnexB(annexB(stream), width, height);
        s.fps = 30;
        s.loops = 0;
        s.pcm = tools::iphone::pcmTone(1000.0, 60.0);
        phone = std::make_shared<SimulatedIphone>(bus, std::move(s));
        ASSERT_TRUE(bus->attach(phone));
        ASSERT_TRUE(window->appleCable()->startAppleUsbDataTransferThread());
        ASSERT_TRUE(waitUntil(
            [&] {
                cameraWidget* preview = previewWindow();
                return preview != nullptr && preview->isVisible() &&
                       preview->castView()->framesTaken() >= 10;
            },
            60000))
            << phone->failure();
    }

    QAction* pushAction() const { return previewWindow()->action("streamPushAction"); }
    int publisherState() const { return previewWindow()->publisherState(); }

    // Starts a push from the title-bar menu's entry and waits until it
    // publishes and the server has recorded `bytes` of it.
    void pushUntilRecorded(livestream::testing::NginxRtmpServer& server, qint64 bytes) {
        prompts.serverUrl = QString::fromStdString(server.url());
        pushAction()->trigger();
        EXPECT_EQ(prompts.asked, 1);
        ASSERT_TRUE(waitUntil([&] { return publisherState() == 2; }, 60000))
            << "state " << publisherState() << " warnings " << prompts.warnings.size();
        EXPECT_EQ(previewWindow()->statusNotice()->text(), teskarText("推流已开始"));
        EXPECT_FALSE(previewWindow()->liveButton()->isHidden());
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto files = server.recordings();
                return !files.empty() && fileSize(files.front()) >= bytes;
            },
            60000))
            << server.errorLog();
    }

    // The live button's stop, confirmed: the stopped notice and no stage
    // left running.
    void stopFromTheLiveButton() {
        previewWindow()->liveButton()->click();
        EXPECT_EQ(publisherState(), 0);
        EXPECT_EQ(previewWindow()->statusNotice()->text(), teskarText("推流已停止"));
        EXPECT_FALSE(previewWindow()->statusNotice()->isHidden());
        EXPECT_TRUE(previewWindow()->liveButton()->isHidden());
        EXPECT_EQ(livestream::LocalMediaRtmpPublisher::instance().state(),
                  livestream::LocalMediaRtmpPublisher::Idle);
    }

    QTemporaryDir dir;
    QString binFolder;
    QString speaker;
    QString busPath;
    std::shared_ptr<platform::usb::SimulatedUsbBus> bus;
    std::shared_ptr<SimulatedIphone> phone;
    shell::CameraBindingStarter camera;
    std::unique_ptr<platform::SecretStore> secrets;
    ScriptedPrompts prompts;
    std::unique_ptr<shell::MainWindow> window;
};

TEST_F(PreviewProgramTest, TheCastIsPushedFromThePreviewAndStopped) {
    livestream::testing::HttpNoticeReceiver notices;
    livestream::testing::NginxRtmpServer server(dir.path().toStdString() + "/nginx",
                                                notices.port());
    ASSERT_TRUE(server.start()) << server.errorLog();
    build();
    castFromPhone(480, 1040);
    // What the window tells others about the push never holds the key.
    std::vector<TeskarStream::CastStreamStartRequest> announced;
    QObject::connect(
        previewWindow(), &cameraWidget::castStreamPushRequested, previewWindow(),
        [&](const TeskarStream::CastStreamStartRequest& r) { announced.push_back(r); });
    ASSERT_NO_FATAL_FAILURE(pushUntilRecorded(server, 64 * 1024));
    EXPECT_TRUE(notices.waitForBody("name=" + kKey.toStdString()));
    ASSERT_EQ(announced.size(), 1U);
    EXPECT_EQ(announced.front().serverUrl, prompts.serverUrl);
    EXPECT_TRUE(announced.front().streamKey.isEmpty());
    // The push locks the crop of a device source while it runs.
    previewWindow()->onProportion16_9();
    EXPECT_FALSE(media::portraitCrop16x9Enabled.load());
    stopFromTheLiveButton();
    EXPECT_TRUE(prompts.warnings.empty());

    const auto files = server.recordings();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(streamCodecs(files.front()), (QStringList{"audio:aac", "video:h264"}));
    EXPECT_FALSE(logHolds(kKey));
    previewWindow()->onConfirm();
}

TEST_F(PreviewProgramTest, APushToAClosedPortShowsTheFailureText) {
    build();
    castFromPhone(480, 1040);
    prompts.serverUrl =
        QStringLiteral("rtmp://127.0.0.1:%1/live").arg(livestream::testing::freeTcpPort());
    pushAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return !prompts.warnings.empty(); }, 60000));
    EXPECT_EQ(prompts.warnings.front(),
              teskarText("推流已停止") + QLatin1Char('\n') +
                  teskarText("服务器拒绝连接，请检查地址、密钥和开播状态。"));
    EXPECT_EQ(publisherState(), 5);
    EXPECT_EQ(previewWindow()->statusNotice()->text(), teskarText("推流已停止"));
    EXPECT_EQ(previewWindow()->statusNotice()->backgroundColor(), QColor(197, 57, 57, 225));
    EXPECT_EQ(pushAction()->text(), QString());  // set when the menu opens
    // The failure stopped every stage, the publisher first.
    EXPECT_EQ(livestream::LocalMediaRtmpPublisher::instance().state(),
              livestream::LocalMediaRtmpPublisher::Idle);
    // Nothing of the failed push keeps running, so a new one can start.
    EXPECT_FALSE(previewWindow()->pushControl().stageStarted(
        static_cast<int>(receivers::CastSourceKind::AppleCable),
        preview::PushControl::kVideoSource));
    EXPECT_TRUE(logHolds(QStringLiteral("[RTMP] publisher failure detail=")));
    EXPECT_FALSE(logHolds(kKey));
    previewWindow()->onConfirm();
}

// The chosen microphone cannot be opened (it is listed, but the capture
// finds no such device): the push starts all the same with the cast's
// sound, and a notice says the microphone could not be opened.
TEST_F(PreviewProgramTest, APushWhoseMicrophoneCannotOpenCarriesTheCastsSound) {
    livestream::testing::HttpNoticeReceiver notices;
    livestream::testing::NginxRtmpServer server(dir.path().toStdString() + "/nginx",
                                                notices.port());
    ASSERT_TRUE(server.start()) << server.errorLog();
    build(false, true);
    ASSERT_EQ(window->audioDevices()->microphoneIds().size(), 1);
    processSettings().micIndex = 0;
    castFromPhone(480, 1040);
    ASSERT_NO_FATAL_FAILURE(pushUntilRecorded(server, 64 * 1024));
    ASSERT_TRUE(waitUntil([&] { return !prompts.warnings.empty(); }));
    EXPECT_EQ(prompts.warnings.front(), teskarText("麦克风无法打开，推流只包含投屏的声音。"));
    EXPECT_TRUE(logHolds(QStringLiteral("the microphone could not be opened")));
    EXPECT_TRUE(livestream::LocalMediaRtmpAudioCapture::instance().isRunning());
    // Three seconds of the cast's sound handed to the encoder, then the stop.
    const std::uint64_t before =
        livestream::LocalMediaRtmpAudioCapture::instance().counters().blocksEmitted;
    ASSERT_TRUE(waitUntil(
        [&] {
            return livestream::LocalMediaRtmpAudioCapture::instance().counters().blocksEmitted >=
                   before + 300;
        },
        60000));
    stopFromTheLiveButton();
    processSettings().micIndex = -1;
    const auto files = server.recordings();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(streamCodecs(files.front()), (QStringList{"audio:aac", "video:h264"}));
    int rate = 0;
    int channels = 0;
    const std::vector<std::int16_t> sound =
        livestream::testing::decodeAudioFile(files.front(), &rate, &channels);
    ASSERT_EQ(rate, 48000);
    const std::size_t loud = media::test::firstLoudFrame(sound, 2, 500);
    ASSERT_LT(loud + 9600, sound.size() / 2) << "the cast's tone was pushed";
    EXPECT_NEAR(media::test::leftChannelFrequency(sound, loud + 2400, 48000), 1000.0, 30.0);
    previewWindow()->onConfirm();
}

TEST_F(PreviewProgramTest, ALocalClipIsPushedFromThePreviewAndStopped) {
    livestream::testing::NginxRtmpServer server(dir.path().toStdString() + "/nginx");
    ASSERT_TRUE(server.start()) << server.errorLog();
    localmedia::testing::ClipRecipe recipe;
    recipe.width = 640;
    recipe.height = 360;
    recipe.seconds = 30;
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(localmedia::testing::makeClip(recipe, clip.toStdString()));
    build();
    localmedia::localPlaylist().push_back({30, clip, QPixmap()});
    emit ozraHub()->startPlayTatalVideoSig();
    ASSERT_TRUE(waitUntil(
        [&] {
            return previewWindow() != nullptr && previewWindow()->isVisible() &&
                   receivers::currentCastSource.load() == receivers::CastSourceKind::LocalMedia &&
                   localmedia::readLocalMediaOutputGeometry().valid;
        },
        60000));
    ASSERT_NO_FATAL_FAILURE(pushUntilRecorded(server, 64 * 1024));
    stopFromTheLiveButton();
    EXPECT_TRUE(prompts.warnings.empty());
    const auto files = server.recordings();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(streamCodecs(files.front()), (QStringList{"audio:aac", "video:h264"}));
    EXPECT_TRUE(logHolds(QStringLiteral("[LocalMedia RTMP] endpointHost=127.0.0.1")));
    EXPECT_TRUE(logHolds(QStringLiteral("streamKeyPresent=true streamKeyLength=15")));
    EXPECT_FALSE(logHolds(kKey));
    previewWindow()->onConfirm();
}

// The output size the camera library keeps in its shared section.
QSize cameraOutputSize() {
    auto opened = platform::SharedSection::openExisting(vcam::kSectionName, vcam::kSectionBytes);
    if (opened.section == nullptr) {
        return {};
    }
    const vcam::CameraSharedMemory memory(static_cast<std::uint8_t*>(opened.section->data()));
    const vcam::OutputSnapshot output = memory.snapshotOutput();
    return output.consistent ? QSize(output.width, output.height) : QSize();
}

// The tier and 16:9 rows of the camera's output size, for a portrait and a
// landscape phone: each action of the window, then the size the camera
// section holds.
class PreviewCameraSizeTest : public PreviewProgramTest,
                              public ::testing::WithParamInterface<QSize> {};

TEST_P(PreviewCameraSizeTest, TierAndCropSizesReachTheCameraSection) {
    const QSize source = GetParam();
    const bool landscape = source.width() > source.height();
    build();
    castFromPhone(source.width(), source.height());
    cameraWidget* w = previewWindow();
    ASSERT_TRUE(waitUntil([] { return media::tierCropSizes[0].load() > 0; }, 10000));
    const QSize standard = landscape ? QSize(780, 360) : QSize(360, 780);
    // The 16:9 crop sizes the source's geometry code worked out, tiers 2
    // and 1 (the high size is the source's, its short side below 1080).
    const QSize crop2 = landscape ? QSize(media::tierCropSizes[0].load(), source.height())
                                  : QSize(source.width(), media::tierCropSizes[3].load());
    const QSize crop1 = landscape ? QSize(media::tierCropSizes[1].load(), source.height())
                                  : QSize(source.width(), media::tierCropSizes[4].load());
    EXPECT_NEAR(landscape ? crop2.width() : crop2.height(),
                (landscape ? source.height() : source.width()) * 16 / 9, 2);
    const QSize crop0 = landscape ? QSize(640, 360) : QSize(360, 640);
    struct Row {
        const char* action;
        std::function<void()> run;
        QSize size;
    };
    // While the camera is off the section is given another size, so the
    // switch's own size is what shows once it is on again.
    const auto switchOffAndOn = [w] {
        w->vcamSlotsSwitcher();
        media::Morvane_SetOutputFormat(64, 64, media::cameraOutputNv12First);
        w->vcamSlotsSwitcher();
    };
    const Row rows[] = {
        {"standard", [w] { w->OnStandardResTriggered(); }, standard},
        {"high", [w] { w->OnHighResTriggered(); }, source},
        {"ultra", [w] { w->OnUltraResTriggered(); }, source},
        {"16:9 on at ultra", [w] { w->onProportion16_9(); }, crop2},
        {"standard with 16:9", [w] { w->OnStandardResTriggered(); }, crop0},
        {"high with 16:9", [w] { w->OnHighResTriggered(); }, crop1},
        {"ultra with 16:9", [w] { w->OnUltraResTriggered(); }, crop2},
        {"camera off and on at ultra with 16:9", switchOffAndOn, crop2},
        {"standard with 16:9 again", [w] { w->OnStandardResTriggered(); }, crop0},
        {"camera off and on at standard with 16:9", switchOffAndOn, crop0},
        {"16:9 off at standard", [w] { w->onProportion16_9(); }, standard},
        {"camera off and on at standard", switchOffAndOn, standard},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        row.run();
        EXPECT_TRUE(waitUntil([&] { return cameraOutputSize() == row.size; }, 10000))
            << "camera " << cameraOutputSize().width() << "x" << cameraOutputSize().height()
            << ", wanted " << row.size.width() << "x" << row.size.height();
    }
    EXPECT_TRUE(media::virtualCameraEnabled.load());
    w->onConfirm();
}

INSTANTIATE_TEST_SUITE_P(PhoneShapes, PreviewCameraSizeTest,
                         ::testing::Values(QSize(480, 1040), QSize(1040, 480)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             const QSize s = info.param;
                             return std::string(s.width() > s.height() ? "Landscape" : "Portrait") +
                                    std::to_string(s.width()) + "x" + std::to_string(s.height());
                         });

// The peak of the left channel of a stretch of the disk output.
int peakOf(const std::vector<std::int16_t>& stereo, std::size_t beginFrame, std::size_t endFrame) {
    int peak = 0;
    for (std::size_t f = beginFrame; f < endFrame && f * 2 < stereo.size(); ++f) {
        peak = std::max(peak, std::abs(static_cast<int>(stereo[f * 2])));
    }
    return peak;
}

TEST_F(PreviewProgramTest, TheSpeakerFollowsTheSliderAndTheMute) {
    // The disk driver at the pace of a real device.
    unsetenv("SDL_DISKAUDIODELAY");
    build();
    castFromPhone(480, 1040);
    cameraWidget* w = previewWindow();
    constexpr std::size_t kFrameBytes = 4;
    constexpr std::size_t kSettle = 48000 * 3 / 10;  // frames left to the old level
    constexpr std::size_t kSpan = 48000 * 7 / 10;    // frames measured
    const auto framesWritten = [&] {
        return static_cast<std::size_t>(QFileInfo(speaker).size()) / kFrameBytes;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto played = media::test::readS16File(speaker.toStdString());
            return media::test::firstLoudFrame(played, 2, 2000) * 2 < played.size();
        },
        30000))
        << "no tone reached the speaker";
    struct Step {
        const char* what;
        std::function<void()> run;
        double gain;  // of the phone's 12000 peak
    };
    const Step steps[] = {
        {"slider 100", [w] { w->form().volumeSlider->setValue(100); }, 1.0},
        {"slider 50", [w] { w->form().volumeSlider->setValue(50); }, 0.5},
        {"slider 20", [w] { w->form().volumeSlider->setValue(20); }, 0.2},
        {"mute", [w] { w->muteAudioSwitcher(); }, 0.0},
        {"unmute", [w] { w->muteAudioSwitcher(); }, 0.2},
        {"slider 80", [w] { w->form().volumeSlider->setValue(80); }, 0.8},
        {"slider 0", [w] { w->form().volumeSlider->setValue(0); }, 0.0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        const std::size_t from = framesWritten() + kSettle;
        ASSERT_TRUE(waitUntil([&] { return framesWritten() >= from + kSpan; }, 30000));
        const int peak =
            peakOf(media::test::readS16File(speaker.toStdString()), from, from + kSpan);
        EXPECT_NEAR(peak, 12000 * step.gain, 12000 * 0.03 + 2) << "peak " << peak;
    }
    EXPECT_TRUE(media::processSpeakerLevels().muted.load());
    w->onConfirm();
}

// The microphone volume slider's gain through the hub, the main window and
// the loopback-capture object into the real microphone library, read back
// as the level of the real microphone's tone in the shared audio section
// (the audio driver's side). SDL's disk driver is the real microphone: its
// capture reads a file holding a 1 kHz tone. The level rises with the
// slider over its whole range, in proportion to slider * 3 / 100.
TEST_F(PreviewProgramTest, TheMicrophoneGainRisesWithTheSliderInTheLibrary) {
    if (!QFile::exists(binFolder + QStringLiteral("/libMorvaneMic.so"))) {
        GTEST_FAIL() << "the microphone library is not built";
    }
    constexpr int kToneAmplitude = 2000;
    {
        const QString tone = dir.filePath(QStringLiteral("microphone.raw"));
        QFile file(tone);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // What the capture device delivers: 48 kHz stereo 32-bit float.
        std::vector<float> samples(48000 * 2 * 120);
        for (std::size_t f = 0; f < samples.size() / 2; ++f) {
            const auto v =
                static_cast<float>(kToneAmplitude / 32768.0 *
                                   std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(f) / 48000));
            samples[f * 2] = v;
            samples[f * 2 + 1] = v;
        }
        file.write(reinterpret_cast<const char*>(samples.data()),
                   static_cast<qint64>(samples.size() * sizeof(float)));
        file.close();
        setenv("SDL_DISKAUDIOFILEIN", tone.toLocal8Bit().constData(), 1);
    }
    unsetenv("SDL_DISKAUDIODELAY");
    build(true);
    cameraWidget* w = previewWindow();
    ASSERT_GE(w->form().micListsCmb->count(), 2) << "no capture device listed";
    // The user picks the first device (after "No Mic", whatever the list
    // showed): the physical microphone goes into the mix.
    w->form().micListsCmb->setCurrentIndex(0);
    w->form().micListsCmb->setCurrentIndex(1);
    vmic::test::SectionReader reader;
    ASSERT_TRUE(waitUntil([&] { return reader.open(); }, 20000));

    // The driver's side: takes what the mixer wrote, every 5 ms.
    std::mutex takenMutex;
    std::vector<std::uint8_t> taken;
    std::atomic<bool> stop{false};
    std::thread driver([&] {
        while (!stop.load()) {
            {
                std::lock_guard lock(takenMutex);
                reader.take(taken);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto framesTaken = [&] {
        std::lock_guard lock(takenMutex);
        return taken.size() / 4;
    };
    constexpr std::size_t kSettle = 48000 * 3 / 10;
    constexpr std::size_t kSpan = 48000 / 2;
    const auto peakAfter = [&](std::size_t from) {
        std::lock_guard lock(takenMutex);
        int peak = 0;
        const auto* pcm = reinterpret_cast<const std::int16_t*>(taken.data());
        for (std::size_t f = from; f < from + kSpan && f < taken.size() / 4; ++f) {
            peak = std::max(peak, std::abs(static_cast<int>(pcm[f * 2])));
        }
        return peak;
    };
    struct Row {
        int slider;
        int peak = 0;
    };
    std::vector<Row> rows = {{0}, {1}, {2}, {3}, {10}, {33}, {34}, {50}, {67}, {99}, {100}};
    for (Row& row : rows) {
        SCOPED_TRACE(row.slider);
        w->form().micVolumeSlider->setValue(row.slider);
        emit w->form().micVolumeSlider->sliderReleased();
        const std::size_t from = framesTaken() + kSettle;
        ASSERT_TRUE(waitUntil([&] { return framesTaken() >= from + kSpan; }, 30000));
        row.peak = peakAfter(from);
    }
    stop = true;
    driver.join();
    // Silence at 0; then every step louder than the one before, in
    // proportion to its gain (the library takes whole percents: slider * 3).
    EXPECT_LE(rows.front().peak, 2);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].slider);
        EXPECT_GT(rows[i].peak, rows[i - 1].peak);
        const double expected = kToneAmplitude * rows[i].slider * 3 / 100.0;
        EXPECT_NEAR(rows[i].peak, expected, expected * 0.05 + 3);
    }
}

}  // namespace
