#pragma once

// The program of the desktop-devices tests: the built ozracast in a
// sandbox beside a private PipeWire session, with the camera library, the
// microphone library, the audio driver and the node hosts, and a phone
// simulator that casts to it; a camera client reading NV12 pictures from
// the camera node with gst-launch-1.0 pipewiresrc, a recorder reading the
// microphone with parec, and the renames through the program's libraries.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "media/tests/support/TestStreamMaker.h"
#include "platform/pipewire/tests/PipeWireFixture.h"
#include "tests/shell/ProgramProbes.h"
#include "tests/shell/Sandbox.h"

namespace desktopdevices {

using shell::testing::Sandbox;
using shell::testing::waitWhilePumping;

constexpr int kClipWidth = 1080;
constexpr int kClipHeight = 2340;
constexpr int kFrames = 30;
constexpr int kPhoneFps = 10;
constexpr std::uint8_t kPlaceholderGrey = 90;

// Runs a tool to its end (a minute at most); true when it exited with 0.
bool runTool(const QString& program, const QStringList& args);

// The clip the phone casts: kFrames indexed pictures of kClipWidth x
// kClipHeight, a key picture every 10.
media::testing::EncodedStream makeClip();
// The clip as an H.264 elementary stream at `path`; false when it could not
// be made or written.
bool writeClip(const QString& path);
// A 1 kHz tone of `seconds` (AAC, 44.1 kHz stereo) at `path`.
bool writeTone(const QString& path, int seconds);

// The 16-bit samples of a raw recording; empty when it cannot be read.
std::vector<std::int16_t> readPcm(const QString& path);
// The RMS level of the left channel of `clip` as FFmpeg decodes it (48 kHz
// stereo), over its middle; 0 when it cannot be decoded.
double clipLevel(const QString& clip);

// Where the camera puts a picture of another shape: scaled to fit, centred
// on even positions, black around it.
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

Placement placement(int pw, int ph, int dw, int dh);

// The index the cast's picture carries where the camera places it in a
// `width` x `height` NV12 picture; -1 when there is none.
int castIndex(const std::uint8_t* nv12, int width, int height);
// True when the NV12 picture is the placeholder (no cast picture, the
// placeholder's grey in its middle).
bool isPlaceholder(const std::uint8_t* nv12, int width, int height);

// How many nodes named `name` the daemon lists.
int nodesListed(const char* name);
// A camera client that takes three pictures (30 s at most); its exit code,
// 0 when it got them.
int takeThreePictures();

// parec recording the virtual microphone (48 kHz stereo, 16-bit) into a
// raw file until it is stopped.
struct MicrophoneRecording {
    QProcess process;

    bool start(const QString& path);
    // A termination signal, on which parec writes out what it holds.
    void stop();
};

// The renames of the program's libraries: the camera library's
// SetFriendlyName and the microphone library's setTeskarmicDeviceName,
// loaded into this process from the sandbox with its environment.
struct DeviceRenames {
    std::uint32_t (*setFriendlyName)(const char16_t*) = nullptr;
    int (*setDeviceName)(const wchar_t*) = nullptr;

    // False with what failed in `why` when a library or a function cannot
    // be loaded.
    bool load(const Sandbox& sandbox, std::string* why);
};

// The program in a sandbox beside the session, with the camera library,
// the microphone library, the audio driver and the node hosts.
struct Program {
    Sandbox sandbox;
    QProcess* process = nullptr;
    quint16 videoPort = 0;
    quint16 audioPort = 0;
    // How many times the program was started in this sandbox.
    int runs = 0;

    // Puts beside the program what an install does and writes `settings`
    // as its settings file; its devices go to the session of
    // `runtimeFolder`.
    bool prepare(const QString& runtimeFolder, const QByteArray& settings);
    // Starts a run; true once the camera library started and both
    // receivers listen (within `listenMs`).
    bool start(int listenMs = 15000);
    // Prepares and starts a signed-in user's program with its camera on or
    // off by default.
    bool launch(const QString& runtimeFolder, bool cameraOn);

    // The phone simulator's arguments that cast to this program.
    QStringList phoneArgs() const;
    // The phone casts `media` and holds its last picture for a second; the
    // simulator's summary, empty when it did not end within a minute.
    QJsonObject cast(const QStringList& media);

    // The camera node host's picture size, from its last offer in the log.
    QSize cameraSize() const;
    // The pid of the last start of the host with `label` in the log.
    qint64 hostPid(const QString& label) const;
    // When the test failed: the program ended and its log (with the
    // hosts' lines) printed.
    void printLogIfFailed();

private:
    void registerTwinWhereItCannotRun() const;
};

// A camera client writing NV12 pictures of the camera's size to its
// standard output; each picture is looked at as it comes.
struct CameraClient {
    QProcess process;
    QByteArray pending;
    int width = 0;
    int height = 0;
    std::function<void(const std::uint8_t*)> onPicture;
    int pictures = 0;

    void start(int w, int h, int count);
};

// The tests of the program beside a private PipeWire session: the program
// and its companions are built, the session runs.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override;

    platform::testing::PipeWireSession session_;
    QString runtime_;
};

}  // namespace desktopdevices
