// The AirPlay front end's own rules: the admission table, the connection
// bookkeeping with its delayed end of the cast, one restart per start, the
// volume and metadata handlers, the start steps against a stand-in responder
// (including a busy server port), and the audio output's two roads.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <SDL.h>
#include <gtest/gtest.h>

#include "airplay/frontend/AirplayFrontEnd.h"
#include "airplay/frontend/AirplayVideoHandoff.h"
#include "airplay/frontend/AppleWifiAudioPlayer.h"
#include "airplay/frontend/tests/PipeRecorder.h"
#include "airplay/server/Raop.h"
#include "media/audio/SpeakerLevels.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"

namespace airplay {
namespace {

// No widgets are used here, so a core application is enough. It is needed for queued signals and
// for the delayed end of the cast, which both depend on an event loop.
QCoreApplication* ensureApp() {
    static int argc = 1;
    static char name[] = "AirplayFrontEndTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// Turns the event loop until the condition holds or the bound passes. Tests that expect nothing to
// happen use it as well, and then it runs for the full bound.
template <typename Condition>
bool waitFor(Condition condition, int boundMs = 10000) {
    QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// Captures the Qt log of the test.
std::vector<std::string>& logLines() {
    // A Qt message handler is a plain function without a user pointer, so the captured lines live
    // in a static that the handler and the tests can both reach.
    static std::vector<std::string> lines;
    return lines;
}
void captureLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    logLines().push_back(text.toStdString());
}
// Counts lines that contain the text, not occurrences: a line holding it twice adds one. Tests can
// thus match a fragment without knowing the rest of the message.
size_t logged(const std::string& text) {
    return static_cast<size_t>(std::count_if(logLines().begin(), logLines().end(), [&](auto& l) {
        return l.find(text) != std::string::npos;
    }));
}

class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        logLines().clear();
        // The lines are cleared first, so counts start from zero for each test. The handler
        // returned here is put back in TearDown().
        previous_ = qInstallMessageHandler(captureLog);
        hub_ = std::make_unique<OzraIntermidate>();
        setOzraHub(hub_.get());
        QObject::connect(hub_.get(), &OzraIntermidate::restartAirPlaySig, hub_.get(),
                         [this] { ++restarts_; });
        receivers::resetCastSource();
        receivers::castStopRequested.store(false);
        // Starts a new receiver period: it allows one restart request again and makes delayed
        // actions left by an earlier test out of date.
        airplay_begin_receiver();
    }
    void TearDown() override {
        // The global pointer is cleared before the hub is destroyed, so the front end does not
        // reach a deleted object.
        setOzraHub(nullptr);
        hub_.reset();
        receivers::resetCastSource();
        qInstallMessageHandler(previous_);
    }

    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<OzraIntermidate> hub_;
    int restarts_ = 0;
};

// The table pins the accepted form: "iPhone", a number, one comma and another number. "iPhone15"
// lacks the second number, "iPhone14,2,1" has one too many, and iPads are refused even with a
// well-formed number.
TEST_F(FrontEnd, OnlyIphoneModelsAreAdmitted) {
    struct Case {
        const char* model;
        bool admitted;
    } cases[] = {
        {"iPhone14,2", true},      {"iPhone15,3", true},  {"iPhone9,1", true},
        {"iPhone", false},         {"iPhone15", false},   {"iPhoneX,1", false},
        {"iPad13,4", false},       {"iPad14,1", false},   {"iPod9,1", false},
        {"MacBookPro18,1", false}, {"", false},           {nullptr, false},
        {"iPhone14,2,1", false},   {"iPhone14,x", false},
    };
    for (const Case& c : cases) {
        // The flag starts as true, so a refused model passes the test only when the handler really
        // writes false. The null model checks that a client without one is refused too.
        bool admit = true;
        on_client_request(nullptr, "AA:BB", c.model, "phone", &admit);
        EXPECT_EQ(admit, c.admitted) << (c.model != nullptr ? c.model : "(none)");
    }
    EXPECT_GE(logged("未知手机类型无法决定分辨率"), 1u);
    EXPECT_GE(logged("未知手机主/次型号无法决定分辨率"), 1u);
}

TEST_F(FrontEnd, UnmatchedCloseIsIgnored) {
    on_connection_open(nullptr);
    on_connection_close(nullptr);
    // The generation is read after the matched open and close, so the comparison below isolates
    // the effect of the surplus close. That close must neither move the count below zero nor look
    // like a new event.
    const uint64_t generation = airplay_connection_generation();
    on_connection_close(nullptr);
    EXPECT_EQ(airplay_open_connections(), 0u);
    EXPECT_EQ(airplay_connection_generation(), generation);
    EXPECT_EQ(logged("Ignoring unmatched AirPlay connection close callback"), 1u);
}

TEST_F(FrontEnd, LastCloseEndsTheAirplayCastOnlyWhenNobodyCameBack) {
    struct Case {
        const char* name;
        receivers::CastSourceKind source;
        bool reconnect;
        bool stopRaised;
    } cases[] = {
        {"AirPlay cast ends", receivers::CastSourceKind::AppleWifi, false, true},
        {"a client came back", receivers::CastSourceKind::AppleWifi, true, false},
        {"another source is current", receivers::CastSourceKind::AndroidWifi, false, false},
    };
    // Opening and closing one connection makes the close the last one, which arms the delayed end.
    // The stop may be raised only if AirPlay still owns the cast and no client has returned in the
    // meantime.
    for (const Case& c : cases) {
        receivers::resetCastSource();
        receivers::castStopRequested.store(false);
        receivers::takeCastSourceFromNone(c.source);
        on_connection_open(nullptr);
        on_connection_close(nullptr);
        if (c.reconnect) {
            on_connection_open(nullptr);
        }
        // The delayed action runs 1.5 s later on the hub's thread.
        const bool raised = waitFor([] { return receivers::castStopRequested.load(); },
                                    kAirplayLastCloseDelayMs + 1000);
        EXPECT_EQ(raised, c.stopRaised) << c.name;
        if (c.reconnect) {
            // Closing the returned client arms another delayed end. Without the new generation
            // below it could still fire during the next case.
            on_connection_close(nullptr);
            airplay_begin_receiver();  // its pending action finds a new generation
        }
    }
}

TEST_F(FrontEnd, ConnectionLostRequestsOneRestartPerStart) {
    // The first call reports 5 timeouts, logged as 15 seconds, so a timeout counts as 3 seconds.
    // The second must not add another restart request, although it arrives before the first is
    // delivered.
    on_connection_lost(nullptr, 5, false);
    on_connection_lost(nullptr, 0, false);
    EXPECT_TRUE(waitFor([&] { return restarts_ >= 1; }));
    // One more turn of the event loop delivers a second restart if one was queued, so the exact
    // count below would catch it.
    QCoreApplication::processEvents();
    EXPECT_EQ(restarts_, 1);
    EXPECT_EQ(logged("Client no-response limit of 5 timeouts (15 seconds) reached"), 1u);
    airplay_begin_receiver();
    on_connection_lost(nullptr, 0, false);
    EXPECT_TRUE(waitFor([&] { return restarts_ >= 2; }));
}

// Values from -30 to 0 dB are valid, and so is -144, which AirPlay uses for mute. The value -100
// lies between the two and shows that mute is a single value, not the end of a wider range.
TEST_F(FrontEnd, OnlyVolumesOutsideTheAirplayRangeAreLogged) {
    struct Case {
        float db;
        bool logged;
    } cases[] = {{-144.0f, false}, {-30.0f, false}, {-15.5f, false}, {0.0f, false},
                 {-31.0f, true},   {1.0f, true},    {-100.0f, true}};
    for (const Case& c : cases) {
        logLines().clear();
        on_audio_volume(nullptr, c.db);
        EXPECT_EQ(logged(" invalid AirPlay volume"), c.logged ? 1u : 0u) << c.db;
    }
}

// Builds one DMAP item: a four-character tag, the length as four big-endian bytes, then the value.
// "minm" with "Song" takes 4 + 4 + 4 = 12 bytes. Items nest by passing built items as the value of
// a container.
std::vector<uint8_t> dmap(const std::string& tag, const std::vector<uint8_t>& value) {
    std::vector<uint8_t> b(tag.begin(), tag.end());
    const uint32_t n = htonl(static_cast<uint32_t>(value.size()));
    const auto* p = reinterpret_cast<const uint8_t*>(&n);
    b.insert(b.end(), p, p + 4);
    b.insert(b.end(), value.begin(), value.end());
    return b;
}

TEST_F(FrontEnd, MetadataItemsAreReadWithinTheirListing) {
    std::vector<uint8_t> items = dmap("minm", {'S', 'o', 'n', 'g'});
    std::vector<uint8_t> overlong = dmap("asar", {'A'});
    // Index 7 is the lowest byte of the length, so 00 00 00 01 becomes 00 00 00 40. The item now
    // claims to run past the end of its listing, and the reader must stop there.
    overlong[7] = 0x40;  // 64 bytes claimed, 1 there
    items.insert(items.end(), overlong.begin(), overlong.end());
    // The outer length is correct: 12 bytes for the title and 9 for the broken item make 21. The
    // fault is therefore confined to the inner item, and the title before it must still be read.
    const std::vector<uint8_t> listing = dmap("mlit", items);
    on_audio_metadata(nullptr, listing.data(), static_cast<int>(listing.size()));
    EXPECT_EQ(logged("Title: Song"), 1u);
    EXPECT_EQ(logged("received metadata with invalid DMAP header:  tag = [asar],  datalen = 64"),
              1u);
    EXPECT_EQ(logged("1 bytes of metadata were not processed"), 0u);
    // Five bytes cannot hold the 8-byte header of tag and length, so the block is rejected before
    // its length field is read.
    on_audio_metadata(nullptr, listing.data(), 5);
    EXPECT_EQ(logged("received invalid metadata, length 5 < 8"), 1u);
    // Positions are in samples at 44100 Hz. 75 seconds print as 1:15, the remaining 200 - 75 = 125
    // as 2:05, and the whole 200 as 3:20.
    on_audio_progress(nullptr, 0, 44100 * 75, 44100 * 200);
    EXPECT_EQ(logged("audio progress (min:sec): 1:15; remaining: 2:05; track length 3:20"), 1u);
}

TEST_F(FrontEnd, StartStepsRegisterAndABusyPortRegistersNothing) {
    testing::PipeRecorder responder;
    ASSERT_TRUE(responder.start());
    const std::vector<char> hw = {0x02, 0x11, 0x22, 0x7c, 0x1e, 0x07};
    ASSERT_EQ(start_dnssd(hw, "Morvane-Test"), 0);
    // A second start while the first is active returns 2 and leaves the running registration
    // usable, as the steps below rely on it.
    EXPECT_EQ(start_dnssd(hw, "Morvane-Test"), 2);
    const uint64_t features = airplay_registration_features();
    EXPECT_EQ(features & 0xFFFFFFFFu, 0x527FFEE6u);
    // The HEVC bit is compared with the decoder found on this machine, so the test holds with or
    // without one.
    EXPECT_EQ((features >> kAirplayHevcFeatureBit) & 1, airplay_hevc_decoder_available() ? 1u : 0u);

    AirplayPorts ports{0, 0, 0, 0, 0};
    ASSERT_EQ(start_raop_server(1920, 1080, 30, ports), 0);
    EXPECT_NE(airplay_server_port(), 0);
    // Registration follows the server start because the announced port is the one the server
    // received. With port 0 requested, it is not known earlier.
    ASSERT_EQ(register_dnssd(), 0);
    auto lines = responder.take(2);
    ASSERT_EQ(lines.size(), 2u);
    const std::string port = std::to_string(airplay_server_port());
    EXPECT_EQ(lines[0].rfind("REGISTER _raop._tcp " + port + " ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("REGISTER _airplay._tcp " + port + " ", 0), 0u) << lines[1];

    // A second receiver on the same server port: -3, and no REGISTER.
    ports.server = airplay_server_port();
    stop_dnssd();
    // Takes the responder's lines from the first stop, so that the final comparison sees just
    // those of the second round.
    responder.take(3);
    ASSERT_EQ(start_dnssd(hw, "Morvane-Test"), 0);
    const int busyServer = socket(AF_INET, SOCK_STREAM, 0);
    {
        // The front end has one server: stop it and hold its port with a
        // plain listener instead.
        stop_raop_server();
        int on = 1;
        // The port was in use a moment ago, and without this option the bind could fail while old
        // connections linger.
        setsockopt(busyServer, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(ports.server);
        ASSERT_EQ(bind(busyServer, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(listen(busyServer, 1), 0);
    }
    // The listener still holds the port, so the fixed request must fail with -3. The reported port
    // falls back to 0, meaning that no server runs.
    EXPECT_EQ(start_raop_server(1920, 1080, 30, ports), -3);
    EXPECT_EQ(airplay_server_port(), 0);
    EXPECT_EQ(logged("Unable to listen on fixed AirPlay TCP port " + std::to_string(ports.server)),
              1u);
    stop_dnssd();
    lines = responder.take(3);
    // A REGISTER sent by the failed start would come first among these lines, so the exact
    // comparison also proves that nothing was announced.
    EXPECT_EQ(lines, (std::vector<std::string>{"UNREGISTER_ALL\n", "UNREGISTER_ALL\n", "QUIT\n"}));
    close(busyServer);
}

// The audio output against SDL's dummy driver and a private hub.
class AudioOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        // SDL picks its driver when the audio subsystem starts, so the variable must be set before
        // that call.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        levels_.volumePercent.store(100);
        levels_.outputAvailable.store(true);
        hub_.setConsumerEnabled(media::SourcePcmConsumer::VirtualMicrophone, true);
    }
    void TearDown() override {
        // The device is closed while SDL's audio is still running; quitting the subsystem first
        // would leave the player with a dead device.
        player_.closeDevice();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // A 1 kHz stereo tone block of `frames` frames at `rate`.
    static AirplayPcmBlock tone(int rate, int frames, int channels = 2, int amplitude = 10000) {
        AirplayPcmBlock b;
        b.sampleRate = rate;
        b.channels = static_cast<uint16_t>(channels);
        b.bitsPerSample = 16;
        // The size is frames times channels times two bytes, so 480 stereo frames take 1920 bytes.
        // The channels carry the same sample.
        b.bytes.resize(static_cast<size_t>(frames) * channels * 2);
        auto* s = reinterpret_cast<int16_t*>(b.bytes.data());
        for (int i = 0; i < frames; i++) {
            for (int c = 0; c < channels; c++) {
                s[i * channels + c] = static_cast<int16_t>(
                    amplitude * std::sin(2 * M_PI * 1000 * (phase_ + i) / rate));
            }
        }
        // The phase counts frames across calls, so consecutive blocks at one rate join without a
        // jump that could disturb the peak measurement.
        phase_ += frames;
        return b;
    }

    // Returns the samples read in this call, while the two counters add up over calls. A caller
    // must therefore set them to zero itself.
    std::vector<int16_t> readHub(int* blocks, int* badShape) {
        std::vector<int16_t> out;
        std::vector<int16_t> block(media::kSourcePcmBlockSamples);
        media::SourcePcmBlockHeader header;
        while (hub_.read(media::SourcePcmConsumer::VirtualMicrophone, block.data(), block.size(),
                         &header)) {
            ++*blocks;
            if (header.frames != 960 || header.sampleRate != 48000 || header.channels != 2) {
                ++*badShape;
            }
            out.insert(out.end(), block.begin(), block.begin() + header.frames * 2);
        }
        return out;
    }

    static inline long phase_ = 0;
    media::SpeakerLevels levels_;
    media::SourcePcmHub hub_;
    // Declared after the levels and the hub because it works with both: members are destroyed in
    // reverse order, so the player goes first.
    AppleWifiAudioPlayer player_{levels_, hub_};
};

// The expected buffers are 20 ms of frames, kept between 256 and 2048: 44100 / 50 = 882, 8000 / 50
// = 160 is raised to 256, and 192000 / 50 = 3840 is cut to 2048. The queue budget is a quarter
// second of 16-bit sound: 44100 * 2 * 2 / 4 = 44100, and for mono 8000 * 2 / 4 = 4000.
TEST_F(AudioOutput, SpeakerDeviceFollowsTheSendersFormat) {
    struct Case {
        int rate;
        int channels;
        uint32_t bufferFrames;
        uint32_t budget;
    } cases[] = {
        {44100, 2, 882, 44100},
        {8000, 1, 256, 4000},
        {192000, 2, 2048, 192000},
    };
    for (const Case& c : cases) {
        player_.pushFrame(tone(c.rate, 480, c.channels));
        EXPECT_EQ(player_.deviceRate(), static_cast<uint32_t>(c.rate));
        EXPECT_EQ(player_.deviceChannels(), c.channels);
        EXPECT_EQ(player_.deviceBufferFrames(), c.bufferFrames) << c.rate;
        EXPECT_EQ(player_.queueBudget(), c.budget) << c.rate;
    }
    AirplayPcmBlock deep = tone(44100, 480);
    // The block also names 44100 Hz, so a device still at 192000, the last case's rate, shows that
    // the block was rejected before its format was applied.
    deep.bitsPerSample = 24;
    const uint64_t before = player_.hubBlocksWritten();
    player_.pushFrame(deep);
    EXPECT_EQ(player_.deviceRate(), 192000u) << "a 24-bit block changes nothing";
    EXPECT_EQ(player_.hubBlocksWritten(), before);
}

TEST_F(AudioOutput, HubGetsWholeBlocksAtTheProgramsVolume) {
    struct Case {
        int volume;
        bool muted;
        double expectedPeak;
    } cases[] = {{100, false, 10000}, {50, false, 5000}, {0, false, 0}, {100, true, 0}};
    for (const Case& c : cases) {
        levels_.volumePercent.store(c.volume);
        levels_.muted.store(c.muted);
        player_.setHubFeedEnabled(true);
        int blocks = 0;
        int bad = 0;
        std::vector<int16_t> pcm;
        for (int i = 0; i < 100; i++) {
            player_.pushFrame(tone(44100, 480));
            // The hub is read after each push, so blocks do not pile up in it over the 100 pushes.
            const std::vector<int16_t> more = readHub(&blocks, &bad);
            pcm.insert(pcm.end(), more.begin(), more.end());
        }
        // 48000 input frames at 44100 Hz become 52244 at 48 kHz, or 54 whole blocks. Two fewer are
        // accepted for sound still held in the converter and the part block. The product exceeds
        // 32 bits, hence the LL.
        EXPECT_GE(blocks, 48000LL * 100 * 480 / 44100 / 960 - 2) << c.volume;
        EXPECT_EQ(bad, 0);
        int16_t peak = 0;
        // The first 2000 samples, 1000 stereo frames, are skipped so that effects at the start of
        // the conversion do not count towards the peak.
        for (size_t i = 2000; i < pcm.size(); i++) {
            peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(pcm[i])));
        }
        // The tolerance is 2 percent plus 2 levels, so a full-volume peak may differ by 202, while
        // a muted one must stay within 2 of silence.
        EXPECT_NEAR(peak, c.expectedPeak, c.expectedPeak * 0.02 + 2) << c.volume;
        player_.setHubFeedEnabled(false);
        EXPECT_EQ(player_.hubToken(), 0u) << "turning the feed off ends the session";
    }
}

TEST_F(AudioOutput, FlushDropsThePartBlockAndNoConsumerMeansNoConversion) {
    player_.setHubFeedEnabled(true);
    player_.pushFrame(tone(48000, 500));  // 500 frames wait in the staging block
    player_.flush();
    // Without the flush the two pushes would make 1000 frames and complete a block of 960. After
    // it 500 are waiting, so no block may appear.
    player_.pushFrame(tone(48000, 500));
    int blocks = 0;
    int bad = 0;
    readHub(&blocks, &bad);
    EXPECT_EQ(blocks, 0) << "the flushed 500 frames never reach the hub";
    // 500 + 460 = 960 completes exactly one block, which shows that the frames pushed after the
    // flush were kept.
    player_.pushFrame(tone(48000, 460));
    readHub(&blocks, &bad);
    EXPECT_EQ(blocks, 1);

    hub_.setConsumerEnabled(media::SourcePcmConsumer::VirtualMicrophone, false);
    // Ending the session clears the token, so a nonzero token after the next push must be a new
    // one.
    player_.endHubSession();
    const uint64_t written = player_.hubBlocksWritten();
    // 2000 frames would fill two blocks if a consumer were listening, so an unchanged count means
    // that the work was skipped.
    player_.pushFrame(tone(48000, 2000));
    EXPECT_NE(player_.hubToken(), 0u) << "a token is still taken";
    EXPECT_EQ(player_.hubBlocksWritten(), written);
}

TEST_F(AudioOutput, CallbackPlaysQueuedSoundScaledAndDropsTheOddByte) {
    levels_.volumePercent.store(50);
    ASSERT_TRUE(player_.openDevice(44100, 2, 16));
    // The device's own callback waits while the test drives it.
    SDL_LockAudioDevice(player_.deviceId());
    AirplayPcmBlock block = tone(44100, 4, 2, 1001);
    block.bytes.push_back(0x7F);  // odd length: the last byte is not played
    player_.pushFrame(block);
    // The buffer starts as 0xAA, so silence is found only where the callback wrote it. Its 64
    // bytes hold 32 samples, while the block supplies 4 * 2 = 8.
    std::vector<uint8_t> out(64, 0xAA);
    AppleWifiAudioPlayer::sdlCallback(&player_, out.data(), static_cast<int>(out.size()));
    SDL_UnlockAudioDevice(player_.deviceId());
    const auto* samples = reinterpret_cast<const int16_t*>(out.data());
    const auto* original = reinterpret_cast<const int16_t*>(block.bytes.data());
    for (int i = 0; i < 8; i++) {
        // Volume 50 scales by 0.5, and the cast drops the fraction towards zero, so 143 becomes
        // 71.
        EXPECT_EQ(samples[i], static_cast<int16_t>(original[i] * 0.5f)) << i;
    }
    // Sample 8 is where the extra byte 0x7F would be heard if it were played, so a zero there
    // covers the odd length as well.
    for (int i = 8; i < 32; i++) {
        EXPECT_EQ(samples[i], 0) << "silence after the queue ran dry";
    }
}

}  // namespace
}  // namespace airplay
