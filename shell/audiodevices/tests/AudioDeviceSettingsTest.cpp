/*
 * Tests the microphone settings from endpoint filtering up to the calls that arrive in a recording
 * microphone library. Most fixture tests script the endpoints, build the settings object with a
 * bridge on a private hub, and compare the exact sequence of recorded library calls. The refresh
 * test uses a fake lister and no controller, so that it can fail a read at will. Log texts are
 * caught through a global message handler, which the fixture installs and removes around each
 * test.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <gtest/gtest.h>

#include "media/mic/SourcePcmBridge.h"
#include "media/mic/WasapiLoopbackCapture.h"
#include "media/mic/tests/RecorderControl.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "platform/audio/ScriptedAudioBackend.h"
#include "shell/audiodevices/AudioDeviceSettings.h"

namespace shell {
namespace {

using Calls = std::vector<std::string>;

// Qt's message handler is a plain function and cannot carry a fixture pointer, so the active log
// is reached through this global. While it is null, messages are dropped.
std::vector<std::string>* capturedLog = nullptr;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (capturedLog != nullptr) {
        capturedLog->push_back(text.toStdString());
    }
}

// A lister whose entries and failure the test sets.
class FakeLister : public CaptureEndpointLister {
public:
    // Hands the entries over even when it reports failure, so a caller that ignored the result
    // would be noticed.
    bool list(std::vector<CaptureEndpointEntry>& out) override {
        out = entries;
        return readable;
    }
    std::vector<CaptureEndpointEntry> entries;
    bool readable = true;
};

TEST(AudioDevicesTest, OwnVirtualEndpointNames) {
    struct Case {
        const char* name;
        bool own;
    };
    // Covers different letter case, a word in the middle of the name, a blank name, and a word
    // broken by a space, which must not match.
    const Case cases[] = {
        {"Teskar Virtual Mic", true}, {"OZRA speaker", true}, {"mic (qorvith)", true},
        {"Headset", false},           {"   ", false},         {"Oz ra", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(isOwnVirtualEndpointName(QString::fromUtf8(c.name)), c.own) << c.name;
    }
}

TEST(AudioDevicesTest, EnumerationFiltersOwnUnnamedAndDuplicateEndpoints) {
    FakeLister lister;
    // Two of the seven entries survive. The first also shows that blanks around name and id are
    // trimmed, and its trimmed id is what the second entry is compared with.
    lister.entries = {
        {" Desk mic ", " id-A ", true},
        {"Desk mic again", "ID-a", true},  // same id, other case: only the first
        {"Ozra Virtual Microphone", "id-v", true},
        {"", "id-empty-name", true},
        {"Binary name", "id-bin", false},  // name property not a text value
        {"No id", "  ", true},
        {"Headset", "id-B", true},
    };
    QStringList names;
    QStringList ids;
    bool listRead = false;
    EXPECT_TRUE(enumerateCaptureEndpoints(lister, &names, &ids, &listRead));
    EXPECT_TRUE(listRead);
    EXPECT_EQ(names, (QStringList{"Desk mic", "Headset"}));
    EXPECT_EQ(ids, (QStringList{"id-A", "id-B"}));
    // Either output may be absent.
    EXPECT_TRUE(enumerateCaptureEndpoints(lister, nullptr, &ids, nullptr));
    // The names list still holds two entries from the first call, so finding it empty afterwards
    // proves that a failed read clears it.
    lister.readable = false;
    EXPECT_FALSE(enumerateCaptureEndpoints(lister, &names, nullptr, &listRead));
    EXPECT_FALSE(listRead);
    EXPECT_TRUE(names.isEmpty());
}

// The main window's microphone side wired to the recording microphone
// library, a scripted endpoint layer and a bridge on a private hub.
class AudioDeviceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder_.valid());
        recorder_.reset();
        capturedLog = &log_;
        // From here on Qt messages go to log_ and not to the default output, until TearDown()
        // restores the handler.
        qInstallMessageHandler(captureMessage);
        backend_ = std::make_shared<platform::audio::ScriptedAudioBackend>();
        format_ =
            platform::audio::AudioFormat::make(platform::audio::SampleEncoding::Pcm, 48000, 1, 16);
        hub_ = std::make_unique<media::SourcePcmHub>();
    }
    // The settings object holds a raw pointer to the bridge, so it goes first. The handler is
    // removed before the log pointer is cleared, and the final recorder reset drops calls made
    // during teardown.
    void TearDown() override {
        settings_.reset();
        bridge_.reset();
        qInstallMessageHandler(nullptr);
        capturedLog = nullptr;
        recorder_.reset();
    }

    // Returns the id the backend gave the endpoint, for comparison with what the live stream
    // receives.
    std::string addMic(const std::string& name) {
        return backend_->addCaptureEndpoint(name, format_)->info().id;
    }

    // Bridge and controller get the same library path, so calls from both land in one recording
    // and their relative order can be checked. A path that does not exist makes both fail to load.
    void build(const std::string& libraryPath = media::test::RecorderControl::libraryPath()) {
        bridge_ = std::make_unique<media::SourcePcmBridge>(*hub_, libraryPath);
        AudioDeviceSettings::Dependencies deps;
        deps.lister = makePlatformCaptureEndpointLister(backend_);
        auto backend = backend_;
        // Path and backend are captured by value because the factory is stored in the settings
        // object and runs after build() has returned.
        deps.makeController = [libraryPath, backend](QObject* parent) {
            return new media::WasapiLoopbackCapture(parent, libraryPath, backend);
        };
        deps.bridge = bridge_.get();
        // Only the speaker level lives outside; the other four values use the settings object's
        // own storage.
        deps.speakerVolume = &speakerVolume_;
        deps.setLiveStreamMicrophone = [this](const std::wstring& id) {
            liveStreamIds_.push_back(QString::fromStdWString(id).toStdString());
        };
        deps.writeSetting = [this](const QString& key, int value) {
            written_.emplace_back(key.toStdString(), value);
        };
        // Recorded as an entry among the written values, so that its place after the last write
        // can be checked.
        deps.syncSettings = [this] { written_.emplace_back("sync", 0); };
        settings_ = std::make_unique<AudioDeviceSettings>(std::move(deps));
        QObject::connect(settings_.get(), &AudioDeviceSettings::microphoneListRefreshed,
                         [this] { ++refreshSignals_; });
    }

    // Searches for a part of a line, over all messages since SetUp().
    bool logged(const std::string& text) const {
        for (const auto& line : log_) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    media::test::RecorderControl recorder_;
    std::shared_ptr<platform::audio::ScriptedAudioBackend> backend_;
    platform::audio::AudioFormat format_;
    std::unique_ptr<media::SourcePcmHub> hub_;
    std::unique_ptr<media::SourcePcmBridge> bridge_;
    int speakerVolume_ = 50;
    std::unique_ptr<AudioDeviceSettings> settings_;
    std::vector<std::string> log_;
    std::vector<std::string> liveStreamIds_;
    std::vector<std::pair<std::string, int>> written_;
    int refreshSignals_ = 0;
};

// The virtual endpoint comes first in the system's order, so listing only "Desk mic" shows that it
// was filtered and not just placed later.
TEST_F(AudioDeviceSettingsTest, CreationListsMicrophonesAndEnablesThePhysicalOne) {
    addMic("Teskar Virtual Microphone");
    addMic("Desk mic");
    build();
    settings_->startLoopbackCapture();
    EXPECT_EQ(settings_->microphoneNames(), QStringList{"Desk mic"});
    EXPECT_TRUE(settings_->hasPhysicalMicrophone());
    EXPECT_EQ(recorder_.calls(), (Calls{"setTeskarmicWorkingMode(0)", "startMorvaneMic(1)"}));
}

// The only endpoint is a virtual one, which must count as no microphone: the controller still gets
// its mode, then an explicit switch-off.
TEST_F(AudioDeviceSettingsTest, CreationWithoutPhysicalMicrophone) {
    addMic("ozra speaker");
    build();
    settings_->startLoopbackCapture();
    EXPECT_FALSE(settings_->hasPhysicalMicrophone());
    EXPECT_TRUE(logged("未检测到真实物理麦克风"));
    EXPECT_EQ(recorder_.calls(), (Calls{"setTeskarmicWorkingMode(0)", "startMorvaneMic(0)"}));
}

// Cast start: choice, volume, noise and mode reach the library in this order
// and mapping, then the bridge switches the system-audio input on.
TEST_F(AudioDeviceSettingsTest, CastStartPassesSettingsInOrderThenStartsTheBridge) {
    struct Case {
        int sceneMode;
        Calls modeCalls;
    };
    // Mode 5 stands for an unsupported value and must cause no mode call.
    const Case cases[] = {
        {1, {"setTeskarmicWorkingMode(1)"}}, {0, {"setTeskarmicWorkingMode(0)"}}, {5, {}}};
    // Endpoints are added once, outside the loop, so each case sees the same three positions.
    const std::string virtualId = addMic("Qorvith Mic Array");  // position 0 for the library
    const std::string deskId = addMic("Desk mic");
    const std::string headsetId = addMic("Headset");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sceneMode);
        build();
        settings_->startLoopbackCapture();
        // Drops the calls of the controller start, leaving only those of the cast start to
        // compare.
        recorder_.reset();
        liveStreamIds_.clear();
        settings_->setMicIndex(1);  // "Headset" in the list
        settings_->setMicVolume(40);
        settings_->setNoiseVolume(30);
        settings_->setAudioSceneMode(c.sceneMode);
        settings_->startSourcePcmToVirtualMic();
        // "Headset" is entry 1 of the filtered list but position 2 for the library, which counts
        // the virtual endpoint too. Volume 40 becomes gain 40 * 3 / 100 = 1.2 and arrives as 120.
        // Noise 30 is handed on as 90 and arrives as 30.
        Calls expected = {"setRealMicIndex(2)", "startMorvaneMic(1)", "changeMicVolume(120)",
                          "changeMicNoise(30)"};
        expected.insert(expected.end(), c.modeCalls.begin(), c.modeCalls.end());
        expected.push_back("startSystemAudioPlaying(1)");
        EXPECT_EQ(recorder_.calls(), expected);
        // The live stream gets the endpoint id and not a position, exactly once per cast start.
        EXPECT_EQ(liveStreamIds_, Calls{headsetId});
        EXPECT_TRUE(logged("[VirtualAudio] source PCM to virtual mic started"));
        // The bridge is stopped and the settings object dropped before the next build() replaces
        // the bridge that object points to.
        bridge_->stop();
        settings_.reset();
    }
    (void)virtualId;
    (void)deskId;
}

TEST_F(AudioDeviceSettingsTest, VolumeGainAndNoiseSlotsReachTheLibrary) {
    addMic("Desk mic");
    build();
    settings_->onSetWasMicVolume(1.5f);  // no controller yet: nothing
    settings_->startLoopbackCapture();
    recorder_.reset();
    // Gain arrives as a percentage, 2.25 as 225, and the noise value 60 arrives divided by three,
    // as 20.
    settings_->onSetWasMicVolume(2.25f);
    settings_->onSetWasMicNoise(20 * 3);
    settings_->loopbackCapture()->onMuteCaptureMicrophoneVoice();
    // Set while muted, this gain causes no library call at once; it is held and sent as 300 on
    // unmuting.
    settings_->onSetWasMicVolume(3.0f);
    settings_->loopbackCapture()->onUnmuteCaptureMicrophoneVoice();
    EXPECT_EQ(recorder_.calls(), (Calls{"changeMicVolume(225)", "changeMicNoise(20)",
                                        "changeMicVolume(0)", "changeMicVolume(300)"}));
}

// With one microphone listed, 4 lies past the end and -1 means none. Both must give the same pair
// of calls, switch-off before clearing the selection, and an empty id for the live stream.
TEST_F(AudioDeviceSettingsTest, OutOfRangeChoiceDisablesThePhysicalMicrophone) {
    addMic("Desk mic");
    build();
    settings_->startLoopbackCapture();
    recorder_.reset();
    settings_->onSetWasMicIndex(4);
    settings_->onSetWasMicIndex(-1);
    EXPECT_EQ(recorder_.calls(), (Calls{"startMorvaneMic(0)", "setRealMicIndex(-1)",
                                        "startMorvaneMic(0)", "setRealMicIndex(-1)"}));
    EXPECT_EQ(liveStreamIds_, (Calls{"", ""}));
}

TEST_F(AudioDeviceSettingsTest, RefreshKeepsOrChangesTheChoiceAsTheSetChanges) {
    // Ownership moves into the settings object below; this raw pointer stays usable for changing
    // the entries as long as that object lives.
    FakeLister* lister = nullptr;
    {
        auto fake = std::make_unique<FakeLister>();
        lister = fake.get();
        bridge_ = std::make_unique<media::SourcePcmBridge>(
            *hub_, media::test::RecorderControl::libraryPath());
        AudioDeviceSettings::Dependencies deps;
        deps.lister = std::move(fake);
        // No controller is created, which shows that refreshing and choosing work without one.
        deps.makeController = [](QObject*) { return nullptr; };
        deps.bridge = bridge_.get();
        settings_ = std::make_unique<AudioDeviceSettings>(std::move(deps));
        QObject::connect(settings_.get(), &AudioDeviceSettings::microphoneListRefreshed,
                         [this] { ++refreshSignals_; });
    }
    lister->entries = {{"A", "id-a", true}, {"B", "id-b", true}, {"C", "id-c", true}};
    // Going from an empty list to three entries counts as a change and sends the first signal, so
    // the steps below start counting at 2.
    settings_->refreshMicrophones();  // initial list: a change, choice 0
    EXPECT_EQ(settings_->micIndex(), 0);
    settings_->setMicIndex(2);  // "C"
    // The steps build on each other: each refresh is compared with the list the previous step
    // left, and expectedSignals is the running total.
    struct Step {
        const char* what;
        std::vector<CaptureEndpointEntry> entries;
        bool readable;
        int micIndexBefore;
        int expectedIndex;
        int expectedSignals;
    };
    // In the first step index 2 is "id-c", found again as "ID-C" at position 0. In the removal
    // step index 2 is "id-b", which is still present, yet the changed set resets the choice to 0.
    // The unreadable step leaves the signal total at 2.
    const Step steps[] = {
        {"same set, other order: choice follows its id",
         {{"C", "ID-C", true}, {"A", "id-a", true}, {"B", "id-b", true}},
         true,
         2,
         0,
         2},
        {"unreadable: nothing changes", {}, false, 0, 0, 2},
        {"a microphone added: first listed chosen",
         {{"C", "id-c", true}, {"A", "id-a", true}, {"B", "id-b", true}, {"D", "id-d", true}},
         true,
         0,
         0,
         3},
        {"unchanged while none chosen: stays none",
         {{"C", "id-c", true}, {"A", "id-a", true}, {"B", "id-b", true}, {"D", "id-d", true}},
         true,
         -1,
         -1,
         4},
        {"a microphone removed: first listed chosen even if the chosen one stays",
         {{"C", "id-c", true}, {"A", "id-a", true}, {"B", "id-b", true}},
         true,
         2,
         0,
         5},
        {"all removed: none", {}, true, 0, -1, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        settings_->setMicIndex(s.micIndexBefore);
        // A copy is needed, since microphoneIds() returns a reference to the list that the refresh
        // may replace.
        const QStringList idsBefore = settings_->microphoneIds();
        lister->entries = s.entries;
        lister->readable = s.readable;
        settings_->refreshMicrophones();
        EXPECT_EQ(settings_->micIndex(), s.expectedIndex);
        EXPECT_EQ(refreshSignals_, s.expectedSignals);
        if (!s.readable) {
            EXPECT_EQ(settings_->microphoneIds(), idsBefore);
            EXPECT_TRUE(logged("Microphone refresh failed; previous list retained"));
        }
    }
    // The last step emptied the list, so the flag must have followed it.
    EXPECT_FALSE(settings_->hasPhysicalMicrophone());
}

TEST_F(AudioDeviceSettingsTest, PersistsFourValuesInOrderThenSyncs) {
    build();
    settings_->setMicIndex(2);
    settings_->setMicVolume(70);
    settings_->setNoiseVolume(10);
    // Changed through the outside variable after construction, which shows that the value is read
    // when written and not copied earlier.
    speakerVolume_ = 35;
    settings_->onWriteMicSpeakerSetting();
    // The scene mode is not among the stored values.
    const std::vector<std::pair<std::string, int>> expected = {{"CacheInfo/micIndex", 2},
                                                               {"CacheInfo/speakerVolume", 35},
                                                               {"CacheInfo/micVolume", 70},
                                                               {"CacheInfo/noiseVolume", 10},
                                                               {"sync", 0}};
    EXPECT_EQ(written_, expected);
}

// A missing microphone library: the error texts in the log, no crash, and
// the cast goes on without the virtual-microphone feed.
TEST_F(AudioDeviceSettingsTest, MissingLibraryGivesErrorTextsNotACrash) {
    addMic("Desk mic");
    // Controller and bridge both get this path, so each has to report its own load failure.
    build("/nonexistent/libMorvaneMic.so");
    settings_->startLoopbackCapture();
    settings_->startSourcePcmToVirtualMic();
    // The inner quotes are part of the logged text, because qWarning() prints a QString in quotes.
    EXPECT_TRUE(logged("[VirtualAudio] error: \"加载 MorvaneMic.dll 失败，err=2\""));
    EXPECT_TRUE(
        logged("[VirtualAudio] source PCM bridge start failed: \"load MorvaneMic.dll for "
               "source PCM bridge\""));
    // Neither side reached a library, so the recorder must have seen nothing; shutdown() must cope
    // with that state as well.
    EXPECT_TRUE(recorder_.calls().empty());
    settings_->shutdown();
    EXPECT_EQ(settings_->loopbackCapture(), nullptr);
}

TEST_F(AudioDeviceSettingsTest, FailingLibraryCallIsLoggedAndTheRestGoesOn) {
    addMic("Desk mic");
    build();
    settings_->startLoopbackCapture();
    recorder_.reset();
    // The second number is the error code the controller logs: 0x80070490 read as a signed int is
    // -2147023728, the value expected in the text below.
    recorder_.setResult("setRealMicIndex", -5, static_cast<int>(0x80070490u));
    recorder_.setResult("startSystemAudioPlaying", -6, -1);
    settings_->setMicIndex(0);
    settings_->startSourcePcmToVirtualMic();
    EXPECT_TRUE(logged("setRealMicIndex(0) 失败，ret=-5，hr=-2147023728"));
    EXPECT_TRUE(logged("start MorvaneMic source PCM input, ret=-6, hr=-1"));
    const Calls calls = recorder_.calls();
    ASSERT_FALSE(calls.empty());
    // The bridge start is the last step of a cast start, so seeing its call last proves that the
    // failed microphone selection did not cut the sequence short.
    EXPECT_EQ(calls.back(), "startSystemAudioPlaying(1)");
    settings_->shutdown();
}

TEST_F(AudioDeviceSettingsTest, ShutdownStopsBridgeThenDisablesPhysicalMicrophone) {
    addMic("Desk mic");
    build();
    settings_->startLoopbackCapture();
    settings_->startSourcePcmToVirtualMic();
    recorder_.reset();
    settings_->shutdown();
    // The feed is switched off before the physical microphone. The exact match also shows that
    // deleting the controller adds no further library call.
    EXPECT_EQ(recorder_.calls(), (Calls{"startSystemAudioPlaying(0)", "startMorvaneMic(0)"}));
    EXPECT_EQ(settings_->loopbackCapture(), nullptr);
}

}  // namespace
}  // namespace shell
