// The desktop devices survive their clients and their own crashes, through
// the built ozracast in a sandbox beside a private PipeWire session, while a
// phone simulator casts a picture and a 1 kHz tone: camera clients
// (gst-launch-1.0 pipewiresrc), recorders (parec) and players (pacat) killed
// at random points leave the nodes serving the next program; the node
// hosts killed again and again come back by the restart rule; a rename the
// daemon refuses leaves the nodes under their old names; the program's
// shutdown ends the hosts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "media/audio/tests/ToneAnalysis.h"
#include "platform/pipewire/tests/PipeWireFixture.h"
#include "tests/e2e/DesktopDevicesProgram.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace {

using namespace desktopdevices;
using platform::testing::PipeWireSession;

// Resident memory of a process in kB (0 when it is gone): all of it, and
// its anonymous part (the heap; the node's buffers are shared memory and
// come and go with its clients).
struct Memory {
    long residentKb = 0;
    long anonymousKb = 0;
};

Memory memoryOf(qint64 pid) {
    Memory memory;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return memory;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == "VmRSS:") {
            memory.residentKb = fields[1].toLong();
        } else if (fields.size() >= 2 && fields[0] == "RssAnon:") {
            memory.anonymousKb = fields[1].toLong();
        }
    }
    return memory;
}

std::ostream& operator<<(std::ostream& out, const Memory& memory) {
    return out << memory.residentKb << " kB (" << memory.anonymousKb << " kB anonymous)";
}

bool processExists(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0 &&
           QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Records `seconds` of the microphone; true when it carries the 1 kHz tone
// (loud, at its pitch).
bool microphoneCarriesTheTone(const QString& folder, double seconds, std::string* why) {
    const QString raw = folder + QStringLiteral("/tone-check.raw");
    QFile::remove(raw);
    int exitCode = -1;
    PipeWireSession::run(
        QStringLiteral("timeout %1 parec --device=morvane_microphone "
                       "--format=s16le --rate=48000 --channels=2 --latency-msec=20 --raw %2")
            .arg(seconds)
            .arg(raw)
            .toStdString(),
        &exitCode);
    const std::vector<std::int16_t> pcm = readPcm(raw);
    if (pcm.empty()) {
        *why = "nothing recorded";
        return false;
    }
    const std::size_t first = media::test::firstLoudFrame(pcm, 2, 500);
    if (first + 4800 * 2 >= pcm.size() / 2) {
        *why = "no tone in " + std::to_string(pcm.size() / 2) + " frames";
        return false;
    }
    // The pitch over the frames that sound: on a loaded machine the
    // microphone may leave gaps, which are not what is looked at here.
    std::size_t sounding = 0;
    int crossings = 0;
    for (std::size_t i = first; i + 1 < pcm.size() / 2; ++i) {
        const std::int16_t a = pcm[i * 2];
        const std::int16_t b = pcm[(i + 1) * 2];
        if (std::abs(a) >= 64 || std::abs(b) >= 64) {
            ++sounding;
            crossings += (a < 0) != (b < 0) ? 1 : 0;
        }
    }
    const double frequency = crossings / 2.0 / (static_cast<double>(sounding) / 48000);
    *why = "pitch " + std::to_string(frequency) + " Hz over " + std::to_string(sounding) +
           " sounding frames";
    return sounding > 4800 && std::abs(frequency - 1000.0) < 30.0;
}

// A cast that goes on until the test ends it: the indexed clip, then its
// last picture, and a long 1 kHz tone.
struct HeldCast {
    QProcess phone;

    bool start(Program& program, int toneSeconds) {
        const QString work = program.sandbox.tmpFolder();
        const QString clip = work + QStringLiteral("/clip.h264");
        const QString tone = work + QStringLiteral("/tone.aac");
        if (!writeClip(clip) || !writeTone(tone, toneSeconds)) {
            return false;
        }
        phone.start(QStringLiteral("python3"),
                    program.phoneArgs() +
                        QStringList{"--video", clip, "--audio", tone, "--hold-until-stdin-closes"});
        return phone.waitForStarted(10000) &&
               program.sandbox.waitForLog(QStringLiteral("[VirtualAudio] source PCM to virtual "
                                                         "mic started"),
                                          1, 30000);
    }
    ~HeldCast() {
        if (phone.state() != QProcess::NotRunning) {
            phone.closeWriteChannel();
            if (!phone.waitForFinished(10000)) {
                phone.kill();
                phone.waitForFinished(5000);
            }
        }
    }
};

class DeviceNodesSurviveE2eTest : public SessionTest {
protected:
    void TearDown() override { program_.printLogIfFailed(); }

    void launchWithNodes() {
        ASSERT_TRUE(program_.launch(runtime_, true)) << program_.sandbox.log().toStdString();
        ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_camera\"", 15000))
            << program_.sandbox.log().toStdString();
        ASSERT_TRUE(
            PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_microphone\"", 15000));
        ASSERT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_speaker\"", 15000));
    }

    Program program_;
};

// 200 camera clients (four at a time), 50 recorders and 50 players, each
// killed -9 at a random point of its first second (linking, agreeing on a
// format, or streaming), all while the phone casts: then a fresh camera
// client gets 30 pictures within 5 s, a fresh recorder the tone, a fresh
// player plays to its end. The camera host neither died nor grew after its
// first 20 killed clients.
TEST_F(DeviceNodesSurviveE2eTest, NodesServeTheNextProgramAfterKilledOnes) {
    launchWithNodes();
    HeldCast cast;
    ASSERT_TRUE(cast.start(program_, 150)) << program_.sandbox.log().toStdString();
    const QString work = program_.sandbox.tmpFolder();
    std::string why;
    ASSERT_TRUE(microphoneCarriesTheTone(work, 2, &why)) << why;

    const qint64 cameraHost = program_.hostPid(QStringLiteral("camera node"));
    const qint64 soundHost = program_.hostPid(QStringLiteral("sound nodes"));
    ASSERT_GT(cameraHost, 0);
    ASSERT_GT(soundHost, 0);
    const Memory cameraBefore = memoryOf(cameraHost);
    const Memory soundBefore = memoryOf(soundHost);

    // A second of speaker sound to play.
    const QString beep = work + QStringLiteral("/beep.wav");
    ASSERT_TRUE(runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                   "sine=frequency=440:sample_rate=48000:"
                                                   "duration=1",
                                                   "-ac", "2", beep}));
    // Each killer starts a client 50 times, kills it -9 after a random 0 to
    // 1 s and prints a dot for each kill.
    auto killer = [&](const QString& client) {
        auto* process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral("bash"),
                       {"-c", QStringLiteral("for i in $(seq 50); do %1 >/dev/null 2>&1 & c=$!; "
                                             "sleep $(awk -v r=$RANDOM 'BEGIN{printf \"%.3f\", "
                                             "r/32768}'); kill -9 $c; wait $c 2>/dev/null; "
                                             "echo -n .; done; true")
                                  .arg(client)});
        return process;
    };
    std::vector<std::unique_ptr<QProcess>> killers;
    for (int i = 0; i < 4; ++i) {
        killers.emplace_back(
            killer(QStringLiteral("gst-launch-1.0 -q pipewiresrc "
                                  "target-object=morvane_camera ! "
                                  "videoconvert ! fakesink")));
    }
    const std::size_t cameraKillers = killers.size();
    killers.emplace_back(
        killer(QStringLiteral("parec --device=morvane_microphone --raw /dev/null")));
    killers.emplace_back(killer(QStringLiteral("pacat --device=morvane_speaker %1").arg(beep)));
    // The camera host's memory once 20 camera clients have been killed.
    int cameraKills = 0;
    Memory cameraAfter20;
    ASSERT_TRUE(waitWhilePumping(
        [&] {
            bool running = false;
            for (std::size_t i = 0; i < killers.size(); ++i) {
                const QByteArray dots = killers[i]->readAllStandardOutput();
                if (i < cameraKillers) {
                    cameraKills += static_cast<int>(dots.count('.'));
                }
                running = running || killers[i]->state() != QProcess::NotRunning;
            }
            if (cameraKills >= 20 && cameraAfter20.residentKb == 0) {
                cameraAfter20 = memoryOf(cameraHost);
            }
            return !running;
        },
        300000));
    EXPECT_EQ(cameraKills, 200);
    ASSERT_GT(cameraAfter20.residentKb, 0);
    const Memory cameraAfter = memoryOf(cameraHost);
    const Memory soundAfter = memoryOf(soundHost);
    std::cout << "camera node host resident memory: " << cameraBefore << " before, "
              << cameraAfter20 << " after 20 killed clients, " << cameraAfter << " after 200\n"
              << "sound node host resident memory: " << soundBefore << " before, " << soundAfter
              << " after 50 killed recorders and 50 killed players\n";

    // The hosts served through it all: not one of them died.
    EXPECT_EQ(program_.hostPid(QStringLiteral("camera node")), cameraHost);
    EXPECT_EQ(program_.hostPid(QStringLiteral("sound nodes")), soundHost);
    EXPECT_EQ(program_.sandbox.log().count(QStringLiteral("host died")), 0);
    EXPECT_EQ(nodesListed("morvane_camera"), 1);

    // A fresh camera client: 30 pictures within 5 s of its start.
    QProcess fresh;
    fresh.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer sinceStart;
    sinceStart.start();
    fresh.start(QStringLiteral("gst-launch-1.0"),
                {"-q", "pipewiresrc", "target-object=morvane_camera", "num-buffers=30", "!",
                 "video/x-raw,format=NV12", "!", "fakesink"});
    const bool served = fresh.waitForFinished(5000) && fresh.exitCode() == 0;
    std::cout << "fresh camera client: 30 pictures " << (served ? "in " : "not in ")
              << sinceStart.elapsed() << " ms\n";
    EXPECT_TRUE(served) << fresh.readAll().toStdString();
    if (fresh.state() != QProcess::NotRunning) {
        fresh.kill();
        fresh.waitForFinished(5000);
    }
    // And what it gets is the cast's picture.
    const QSize size = program_.cameraSize();
    ASSERT_TRUE(size.isValid());
    CameraClient camera;
    int castPictures = 0;
    camera.onPicture = [&](const std::uint8_t* picture) {
        castPictures += castIndex(picture, size.width(), size.height()) >= 0 ? 1 : 0;
    };
    camera.start(size.width(), size.height(), 3);
    EXPECT_TRUE(waitWhilePumping([&] { return camera.pictures >= 3; }, 20000));
    EXPECT_EQ(castPictures, 3) << "the cast's last picture is what the camera shows";
    camera.process.waitForFinished(5000);

    // A fresh recorder hears the tone; a fresh player plays to its end.
    EXPECT_TRUE(microphoneCarriesTheTone(work, 2, &why)) << why;
    int exitCode = -1;
    PipeWireSession::run(
        QStringLiteral("timeout 20 pacat --device=morvane_speaker %1").arg(beep).toStdString(),
        &exitCode);
    EXPECT_EQ(exitCode, 0) << "the speaker did not take a second of sound";
    // Memory grew by less than 2 MB over the last 180 killed clients.
    EXPECT_LT(cameraAfter.residentKb - cameraAfter20.residentKb, 2048);
    EXPECT_LT(cameraAfter.anonymousKb - cameraAfter20.anonymousKb, 2048);
}

// Both hosts killed -9 three times, 5 s apart: the camera and microphone
// nodes are back each time, after the restart rule's 1, 2 and 4 s, and the
// microphone carries the tone again; there is never a second node of one
// kind.
TEST_F(DeviceNodesSurviveE2eTest, HostsKilledAgainAndAgainComeBack) {
    launchWithNodes();
    HeldCast cast;
    ASSERT_TRUE(cast.start(program_, 120)) << program_.sandbox.log().toStdString();
    const QString work = program_.sandbox.tmpFolder();
    std::string why;
    ASSERT_TRUE(microphoneCarriesTheTone(work, 2, &why)) << why;

    const int waits[] = {1000, 2000, 4000};
    QElapsedTimer sinceKill;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round + 1));
        const qint64 camera = program_.hostPid(QStringLiteral("camera node"));
        const qint64 sound = program_.hostPid(QStringLiteral("sound nodes"));
        ASSERT_TRUE(processExists(camera));
        ASSERT_TRUE(processExists(sound));
        ::kill(static_cast<pid_t>(camera), SIGKILL);
        ::kill(static_cast<pid_t>(sound), SIGKILL);
        sinceKill.start();
        for (const QString& label :
             {QStringLiteral("camera node"), QStringLiteral("sound nodes")}) {
            EXPECT_TRUE(program_.sandbox.waitForLog(
                QStringLiteral("%1 host died; restarting in %2 ms").arg(label).arg(waits[round]), 1,
                10000))
                << label.toStdString();
        }
        // Back within 5 s of the restart (the rule's wait comes first).
        auto back = [&] {
            return program_.hostPid(QStringLiteral("camera node")) != camera &&
                   program_.hostPid(QStringLiteral("sound nodes")) != sound &&
                   nodesListed("morvane_camera") == 1 && nodesListed("morvane_microphone") == 1;
        };
        ASSERT_TRUE(waitWhilePumping(back, waits[round] + 5000))
            << "nodes:\n"
            << PipeWireSession::run("pw-cli ls Node");
        std::cout << "kill " << round + 1 << ": both nodes back " << sinceKill.elapsed()
                  << " ms after it (restart after " << waits[round] << " ms)\n";
        EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"morvane_speaker\"", 5000));
        EXPECT_TRUE(microphoneCarriesTheTone(work, 2, &why)) << why;
        EXPECT_EQ(nodesListed("morvane_camera"), 1);
        EXPECT_EQ(nodesListed("morvane_microphone"), 1);
        // The next kill 5 s after this one.
        waitWhilePumping([] { return false; },
                         std::max<int>(0, 5000 - static_cast<int>(sinceKill.elapsed())));
    }
    EXPECT_EQ(takeThreePictures(), 0);

    // An orderly end of the program ends the hosts (asked, not killed),
    // and none is left behind.
    const qint64 camera = program_.hostPid(QStringLiteral("camera node"));
    const qint64 sound = program_.hostPid(QStringLiteral("sound nodes"));
    ::kill(static_cast<pid_t>(program_.process->processId()), SIGTERM);
    ASSERT_TRUE(Sandbox::waitForExit(program_.process, 30000));
    EXPECT_EQ(program_.process->exitCode(), 0);
    EXPECT_TRUE(program_.sandbox.log().contains(
        QStringLiteral("Final shutdown cleanup complete; quitting application event loop")));
    EXPECT_FALSE(processExists(camera));
    EXPECT_FALSE(processExists(sound));
    EXPECT_EQ(program_.sandbox.log().count(QStringLiteral("host ended")), 2)
        << program_.sandbox.log().toStdString();
    EXPECT_FALSE(program_.sandbox.log().contains(QStringLiteral("did not end when asked")));
}

// The daemon refuses the hosts a new node (their client's right to make
// nodes taken away): a rename through the libraries leaves the nodes
// listed under their old names, serving, and the hosts report the refusal.
// Once the right is back, the next rename is listed.
TEST_F(DeviceNodesSurviveE2eTest, RenameTheDaemonRefusesKeepsTheOldNames) {
    launchWithNodes();
    // The hosts' clients, and the daemon's factory of client nodes.
    auto idOf = [](const std::string& kind, const std::string& property) {
        const std::string list = PipeWireSession::run("pw-cli ls " + kind);
        const std::size_t at = list.find(property);
        if (at == std::string::npos) {
            return -1;
        }
        const std::size_t id = list.rfind("\tid ", at);
        return id == std::string::npos ? -1 : std::atoi(list.c_str() + id + 4);
    };
    const int cameraClient = idOf("Client", "\"morvane_camera_node\"");
    const int soundClient = idOf("Client", "\"morvane_audio_host\"");
    const int factory = idOf("Factory", "\"client-node\"");
    ASSERT_GE(cameraClient, 0) << PipeWireSession::run("pw-cli ls Client");
    ASSERT_GE(soundClient, 0);
    ASSERT_GE(factory, 0) << PipeWireSession::run("pw-cli ls Factory");
    auto setRights = [&](const char* rights) {
        for (int client : {cameraClient, soundClient}) {
            PipeWireSession::run("timeout 5 pw-cli permissions " + std::to_string(client) + " " +
                                 std::to_string(factory) + " " + rights);
        }
    };
    setRights("0");

    DeviceRenames renames;
    std::string why;
    ASSERT_TRUE(renames.load(program_.sandbox, &why)) << why;

    ASSERT_EQ(renames.setFriendlyName(u"Refused Cam"), 0u);
    ASSERT_EQ(renames.setDeviceName(L"Refused Mic"), 0);
    EXPECT_TRUE(program_.sandbox.waitForLog(
        QStringLiteral("camera node rename to \"Refused Cam\" refused"), 1, 15000));
    EXPECT_TRUE(program_.sandbox.waitForLog(
        QStringLiteral("sound nodes rename to \"Refused Mic\" refused"), 1, 15000));
    for (const QString& line : program_.sandbox.log().split('\n')) {
        if (line.contains(QStringLiteral("refused ("))) {
            std::cout << line.toStdString() << '\n';
        }
    }
    const std::string nodes = PipeWireSession::run("pw-cli ls Node");
    EXPECT_EQ(nodes.find("Refused"), std::string::npos) << nodes;
    EXPECT_NE(nodes.find("\"Morvane\""), std::string::npos) << nodes;
    EXPECT_NE(nodes.find("\"Teskar Audio Driver\""), std::string::npos) << nodes;
    EXPECT_EQ(nodesListed("morvane_camera"), 1);
    EXPECT_EQ(nodesListed("morvane_microphone"), 1);
    EXPECT_EQ(nodesListed("morvane_speaker"), 1);
    EXPECT_FALSE(program_.sandbox.log().contains(QStringLiteral("renamed \"Refused")));
    EXPECT_EQ(takeThreePictures(), 0) << "the camera no longer serves";

    setRights("0710");
    ASSERT_EQ(renames.setFriendlyName(u"Studio Cam"), 0u);
    ASSERT_EQ(renames.setDeviceName(L"Studio Mic"), 0);
    EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Studio Cam\"", 5000));
    EXPECT_TRUE(PipeWireSession::waitForOutput("pw-cli ls Node", "\"Studio Mic\"", 5000));
    EXPECT_EQ(nodesListed("morvane_camera"), 1);
    program_.sandbox.killAll();
}

}  // namespace
