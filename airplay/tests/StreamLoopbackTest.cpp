// The mirroring and audio receivers on loopback against the test sender:
// H.264 and H.265 clips through the encrypted mirroring stream (packets
// written in odd chunks), a tone through encrypted RTP audio with loss,
// reordering, a sequence wrap, sync packets and resends, datagrams from a
// third host and garbage, and a mirroring port under attack (another host,
// a truncated header, an oversized payload, a silent connection). What the
// host's slots receive is decoded with FFmpeg and compared with the clips.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "airplay/server/Raop.h"
#include "airplay/tests/support/PictureDecoder.h"
#include "airplay/tests/support/SenderRun.h"
#include "media/audio/tests/ToneAnalysis.h"
#include "media/tests/support/FrameIndexPattern.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace airplay {
namespace {

using Clock = std::chrono::steady_clock;

// Everything the server hands to the host ends up here. The callbacks below fill it under the
// mutex while the test thread polls it through waitFor, then locks it and compares the contents
// with the clips and the tone.
struct Received {
    std::mutex mutex;
    struct Unit {
        bool h265 = false;
        std::vector<uint8_t> bytes;
    };
    std::vector<Unit> units;
    // Interleaved left and right samples of the good blocks only, in order of arrival.
    std::vector<int16_t> pcm;
    int blocks = 0;
    int badBlocks = 0;
    int codecs = 0;
    int lost = 0;
    std::vector<std::string> lines;

    // Takes no lock itself: the caller must already hold the mutex, since server callbacks may be
    // adding lines.
    size_t count(const std::string& text) {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.find(text) != std::string::npos;
        }));
    }
};

// Both the callback table and the log sink are given the fixture's Received as their context, so
// this cast fits every callback here.
Received* received(void* context) {
    return static_cast<Received*>(context);
}

void onVideo(void* context, raop_ntp*, mirror_video_frame* frame) {
    std::lock_guard lock(received(context)->mutex);
    // The bytes are copied, so the units can be decoded later without relying on the frame after
    // the callback returns.
    received(context)->units.push_back(
        {frame->isH265, std::vector<uint8_t>(frame->data, frame->data + frame->length)});
}

void onAudio(void* context, decoded_audio_frame* frame) {
    std::lock_guard lock(received(context)->mutex);
    Received* r = received(context);
    r->blocks++;
    // A block is 480 stereo frames of 16-bit samples: 480 * 2 * 2 = 1920 bytes. A block of another
    // shape is counted in both blocks and badBlocks but kept out of pcm, so pcm stays a whole
    // number of 960-sample blocks.
    if (frame->length != 1920 || frame->sampleRate != 44100 || frame->channels != 2 ||
        frame->bitsPerSample != 16) {
        r->badBlocks++;
        return;
    }
    const auto* samples = reinterpret_cast<const int16_t*>(frame->data);
    r->pcm.insert(r->pcm.end(), samples, samples + frame->length / 2);
}

void onCodec(void* context, int32_t) {
    std::lock_guard lock(received(context)->mutex);
    received(context)->codecs++;
}

void onLost(void* context, int32_t, bool) {
    std::lock_guard lock(received(context)->mutex);
    received(context)->lost++;
}

void onLog(void* context, int, const char* text) {
    std::lock_guard lock(received(context)->mutex);
    received(context)->lines.emplace_back(text);
}

// The painted indexes of the pictures FFmpeg decodes from the units.
std::vector<int> decodedIndexes(const std::vector<Received::Unit>& units, bool h265) {
    // These point into the units passed in, so the vector must not change while decoding runs. The
    // tests call this with the mutex held.
    std::vector<const std::vector<uint8_t>*> selected;
    for (const Received::Unit& unit : units) {
        if (unit.h265 == h265) {
            selected.push_back(&unit.bytes);
        }
    }
    std::vector<int> indexes;
    testing::decodeAnnexB(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264, selected,
                          [&](const AVFrame* frame) {
                              indexes.push_back(media::testing::readFrameIndex(
                                  frame->data[0], frame->width, frame->height, frame->linesize[0]));
                          });
    return indexes;
}

std::vector<int> range(int first, int count) {
    std::vector<int> v(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        v[static_cast<size_t>(i)] = first + i;
    }
    return v;
}

class StreamLoopback : public ::testing::Test {
protected:
    // The log sink is set before the server is initialised and started, so no line the tests count
    // can be missed. port_ is filled in by raop_start, and the sender's arguments depend on it.
    void SetUp() override {
        dir_ = media::test::makeTempDir();
        raop_host_callbacks cb{};
        cb.context = &received_;
        cb.audio_data = onAudio;
        cb.video_data = onVideo;
        cb.video_codec = onCodec;
        cb.connection_lost = onLost;
        server_ = raop_create(&cb);
        ASSERT_NE(server_, nullptr);
        raop_log_sink(server_, onLog, &received_);
        // Some tests look for exact log texts, so the level has to let those lines through.
        raop_log_level(server_, 6);
        ASSERT_EQ(
            raop_init_server(server_, false, "02:11:22:7c:1e:07", (dir_ + "/identity.pem").c_str()),
            0);
        ASSERT_EQ(raop_set_audio_decoder(server_, "pcm16"), 0);
        raop_assign_udp_ports(server_, 0, 0, 0);
        raop_assign_tcp_ports(server_, 0, 0);
        ASSERT_EQ(raop_start(server_, &port_), 0);
    }
    void TearDown() override {
        // The server goes first: its callbacks hold a pointer to received_, which is destroyed
        // with the fixture, and its identity file lies in the directory removed next.
        raop_destroy(server_);
        media::test::runCommand("rm -rf '" + dir_ + "'");
    }

    std::vector<std::string> senderArguments(std::vector<std::string> extra) {
        std::vector<std::string> args = {"mirror", "--port", std::to_string(port_)};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Polls every 10 ms until the predicate holds or the time is up, and returns false on timeout.
    // The predicate runs with the mutex held, so it must not lock it again, and the caller must
    // not hold it either.
    template <typename Predicate>
    bool waitFor(Predicate predicate, int seconds = 20) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            {
                std::lock_guard lock(received_.mutex);
                if (predicate(received_)) {
                    return true;
                }
            }
            // The sleep is outside the inner scope, so the mutex is free and the callbacks can
            // make progress.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string dir_;
    Received received_;
    raop* server_ = nullptr;
    uint16_t port_ = 0;
};

TEST_F(StreamLoopback, ClipsAndToneArriveThroughLossReorderingAndAttacks) {
    media::testing::StreamRecipe h264;
    h264.width = 320;
    h264.height = 240;
    h264.frames = 20;
    h264.gop = 10;
    const testing::Mp4Clip avc = testing::makeMp4Clip(h264, dir_, "avc");
    media::testing::StreamRecipe h265 = h264;
    h265.encoder = "libx265";
    // The second clip is numbered from 100, so its pictures 100 to 119 cannot be taken for the
    // first clip's 0 to 19.
    h265.firstIndex = 100;
    const testing::Mp4Clip hevc = testing::makeMp4Clip(h265, dir_, "hevc");
    ASSERT_TRUE(avc.ok() && hevc.ok()) << "ffmpeg with libx264 and libx265 is needed";

    // One run carries all the disturbances at once. With a loss of 0.05 and about 275 audio
    // packets, some 14 are expected to be dropped, enough for the checks on drops and resends
    // below to have something to count.
    testing::SenderRun sender(senderArguments({"--clip",
                                               avc.path,
                                               "--clip",
                                               hevc.path,
                                               "--fps",
                                               "60",
                                               "--split",
                                               "997",
                                               "--audio-seconds",
                                               "3",
                                               "--loss",
                                               "0.05",
                                               "--reorder",
                                               "0.05",
                                               "--start-seq",
                                               "65400",
                                               "--foreign-host",
                                               "127.0.0.2",
                                               "--garbage",
                                               "--abuse-foreign",
                                               "127.0.0.3",
                                               "--abuse-truncated",
                                               "--abuse-oversized"}));
    ASSERT_EQ(sender.wait(120000), 0) << sender.output();
    auto steps = sender.steps();
    EXPECT_TRUE(steps["abuse-foreign"]["closed"].toBool()) << "another host is refused";
    EXPECT_TRUE(steps["abuse-oversized"]["closed"].toBool()) << "an oversized payload is refused";
    EXPECT_EQ(steps["mirror"]["frames"].toInt(), 40);

    // The sender's exit does not mean the callbacks have run, so wait for all 20 + 20 units. This
    // must come before the lock below, because waitFor takes the same non-recursive mutex.
    ASSERT_TRUE(waitFor([](Received& r) { return r.units.size() >= 40; }));
    std::lock_guard lock(received_.mutex);
    // The wait accepts 40 or more; the exact count here catches a unit delivered twice.
    EXPECT_EQ(received_.units.size(), 40u);
    // One codec report for each clip: the switch from H.264 to H.265 in mid-session must be
    // announced.
    EXPECT_EQ(received_.codecs, 2);
    // Every picture of both clips, in order: the keystream ran on across
    // packets of every size, the parameter sets came in front.
    EXPECT_EQ(decodedIndexes(received_.units, false), range(0, 20));
    EXPECT_EQ(decodedIndexes(received_.units, true), range(100, 20));
    // 2147483647 is the largest signed 32-bit value, so the size has to be refused from the header
    // alone, before a buffer of that size is wanted.
    EXPECT_EQ(received_.count("payload size 2147483647 is above"), 1u);
    EXPECT_EQ(received_.count("refused a connection from a host other than the client"), 1u);

    // The tone: every block whole, no gap left by the lost packets (they
    // were sent again), the third host's silence never mixed in.
    const QJsonObject audio = steps["audio"];
    // These four come from the sender's own report. They prove the disturbances took place;
    // without them the clean result below would say nothing.
    EXPECT_GT(audio["dropped"].toInt(), 0);
    EXPECT_GT(audio["reordered"].toInt(), 0);
    EXPECT_GT(audio["resent"].toInt(), 0);
    EXPECT_GT(audio["foreign"].toInt(), 0);
    // Starting at 65400, 136 packets use up the numbers to 65535 and the rest begin again at 0.
    // With 275 packets the last one is 138, below the first.
    EXPECT_LT(audio["last_sequence"].toInt(), audio["first_sequence"].toInt()) << "wrapped";
    EXPECT_EQ(received_.badBlocks, 0);
    // 132300 samples / 480 = 275.6, cut to 275 whole packets. Up to two blocks may be absent at
    // the end of the run, but there must never be more than were sent.
    const int packets = static_cast<int>(3 * 44100 / 480);
    EXPECT_GE(received_.blocks, packets - 2);
    EXPECT_LE(received_.blocks, packets);
    EXPECT_GE(received_.count("dropped a datagram from a host other than the client"), 1u);
    const std::vector<int16_t>& pcm = received_.pcm;
    size_t silentBlocks = 0;
    // A block lasts about 10.9 ms, nearly eleven periods of a 1000 Hz tone, so a real one cannot
    // be all zeros. An all-zero block is therefore a gap that was filled with silence, or a
    // datagram from the third host.
    for (size_t at = 0; at + 960 <= pcm.size(); at += 960) {
        silentBlocks +=
            std::all_of(pcm.begin() + static_cast<long>(at),
                        pcm.begin() + static_cast<long>(at + 960), [](int16_t s) { return s == 0; })
                ? 1
                : 0;
    }
    // A resend that comes after 32 newer packets is too late on a busy machine.
    EXPECT_LE(silentBlocks, 3u);
    EXPECT_NEAR(media::test::leftChannelFrequency(pcm, 4410, 44100), 1000.0, 5.0);
    EXPECT_EQ(received_.lost, 0);
    // Only a failed run prints the logs, cut to 20000 characters. The mutex is still held here, as
    // reading the lines requires.
    if (::testing::Test::HasFailure()) {
        std::string log;
        for (const std::string& line : received_.lines) {
            log += line + "\n";
        }
        ADD_FAILURE() << sender.output() << "\n" << log.substr(0, 20000);
    }
}

TEST_F(StreamLoopback, SilentConnectionIsClosedAndTheSenderStillServed) {
    media::testing::StreamRecipe h264;
    h264.frames = 5;
    const testing::Mp4Clip avc = testing::makeMp4Clip(h264, dir_, "avc");
    ASSERT_TRUE(avc.ok());
    // The same run sends a clip and opens a connection that says nothing, so the receiver has to
    // drop the one without disturbing the other.
    testing::SenderRun sender(senderArguments({"--clip", avc.path, "--abuse-silent"}));
    ASSERT_EQ(sender.wait(60000), 0) << sender.output();
    EXPECT_TRUE(sender.steps()["abuse-silent"]["closed"].toBool());
    ASSERT_TRUE(waitFor([](Received& r) { return r.units.size() >= 5; }));
    std::lock_guard lock(received_.mutex);
    EXPECT_EQ(decodedIndexes(received_.units, false), range(0, 5));
    EXPECT_EQ(received_.count("closed a connection that sent no valid header"), 1u);
}

TEST_F(StreamLoopback, MirrorCutShortSignalsTheSenderAndTheSessionMirrorsAgain) {
    media::testing::StreamRecipe h264;
    h264.frames = 5;
    const testing::Mp4Clip first = testing::makeMp4Clip(h264, dir_, "first");
    h264.firstIndex = 100;
    const testing::Mp4Clip again = testing::makeMp4Clip(h264, dir_, "again");
    ASSERT_TRUE(first.ok() && again.ok());
    // The test steers the sender through two files in the fresh temporary directory. The sender
    // waits for go-ahead before it mirrors again and for done before it ends its session, so
    // neither may exist until the test creates it.
    const std::string goAhead = dir_ + "/go-ahead";
    const std::string done = dir_ + "/done";
    testing::SenderRun sender(
        senderArguments({"--clip", first.path, "--cut-payload", "--again-after", goAhead,
                         "--again-clip", again.path, "--hold-until", done}));
    // The sender is still running at this point, so the test waits for a single step; waiting for
    // its exit here would hang on the go-ahead file.
    ASSERT_TRUE(sender.waitForStep("reconnect", 60000)) << sender.output();
    // Nobody serves the mirroring port once its connection broke off inside
    // a payload: the sender that connects again and sends its first header
    // is refused, or reset when it got in before the listener closed.
    const QJsonObject reconnect = sender.steps()["reconnect"];
    const QString heard = reconnect["heard"].toString();
    // Which error the sender sees depends on timing. A broken pipe is what a write gets when the
    // connection has already been reset.
    EXPECT_TRUE(heard == "refused" || heard == "reset" || heard == "broken pipe")
        << sender.output();
    // The sender has to learn of the closed port quickly, not through a long timeout.
    EXPECT_LT(reconnect["ms"].toInt(), 2000) << sender.output();
    auto touch = [](const std::string& path) {
        FILE* file = fopen(path.c_str(), "w");
        // ASSERT_NE leaves only this lambda, not the test; a file that could not be made then
        // shows up as a sender that never gets past its wait.
        ASSERT_NE(file, nullptr);
        fclose(file);
    };
    touch(goAhead);
    // The sender holds its session (heartbeats) until the pictures are in:
    // its TEARDOWN would end the receiver before it read them all.
    ASSERT_TRUE(sender.waitForStep("holding", 60000)) << sender.output();
    EXPECT_EQ(sender.steps()["setup-again"]["status"].toInt(), 200);
    // EXPECT and not ASSERT: even when pictures are missing, the done file below must be written,
    // or the sender would go on holding its session.
    EXPECT_TRUE(waitFor([](Received& r) { return r.units.size() >= 10; }));
    touch(done);
    ASSERT_EQ(sender.wait(60000), 0) << sender.output();
    std::lock_guard lock(received_.mutex);
    // Both clips are H.264, so all units go through one decoding pass and must give 0 to 4
    // followed by 100 to 104, with nothing from the broken payload in between.
    std::vector<int> expected = range(0, 5);
    const std::vector<int> second = range(100, 5);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(decodedIndexes(received_.units, false), expected);
}

}  // namespace
}  // namespace airplay
