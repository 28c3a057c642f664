/*
 * Builds the world the device tests run in and reads back what comes out of it. FFmpeg and the
 * stream maker produce media, a sandboxed program is prepared and started on free ports, and a
 * simulated phone casts to those ports. What leaves the virtual devices is then judged from raw
 * PCM, from NV12 bytes and from the daemon's node list. Facts about the running program, such as
 * host pids and the camera's size, are parsed from its log. Preparation has to come before a
 * start, since it chooses the ports and sets the environment.
 */
#include "tests/e2e/DesktopDevicesProgram.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <dlfcn.h>
#include <signal.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>

#include "media/camera/CameraLibraryBinding.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "platform/registry/RegistryStore.h"

namespace desktopdevices {

using platform::testing::PipeWireSession;

bool runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

media::testing::EncodedStream makeClip() {
    media::testing::StreamRecipe recipe;
    recipe.width = kClipWidth;
    recipe.height = kClipHeight;
    recipe.frames = kFrames;
    recipe.gop = 10;
    return media::testing::makeStream(recipe);
}

bool writeClip(const QString& path) {
    const auto stream = makeClip();
    return stream.ok() && media::testing::writeElementaryStream(stream, path.toStdString());
}

bool writeTone(const QString& path, int seconds) {
    // The sine source is mono, so "-ac 2" puts the same tone in both channels and a later check
    // may look at the left one alone.
    return runTool(
        QStringLiteral("ffmpeg"),
        {"-v", "error", "-y", "-f", "lavfi", "-i",
         QStringLiteral("sine=frequency=1000:sample_rate=44100:duration=%1").arg(seconds), "-ac",
         "2", "-c:a", "aac", "-b:a", "128k", path});
}

std::vector<std::int16_t> readPcm(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    // Halving the byte count drops an odd last byte, which a recording cut off in mid-sample can
    // leave: 9 bytes give 4 samples.
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(pcm.data(), bytes.constData(), pcm.size() * 2);
    return pcm;
}

double clipLevel(const QString& clip) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i", clip, "-f", "s16le", "-ac", "2", "-ar", "48000", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        return 0;
    }
    const QByteArray pcm = ffmpeg.readAllStandardOutput();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(pcm.size()) / 2);
    std::memcpy(samples.data(), pcm.constData(), samples.size() * 2);
    const std::size_t frames = samples.size() / 2;
    double energy = 0;
    std::size_t counted = 0;
    // Only the middle half is measured, so silence or a ramp at either end does not lower the
    // level. One second is 48000 frames, of which 12000 up to 36000 count; the index is doubled
    // because left and right samples alternate.
    for (std::size_t i = frames / 4; i < frames * 3 / 4; ++i, ++counted) {
        energy += static_cast<double>(samples[i * 2]) * samples[i * 2];
    }
    // Too short a decode counts no frame, and the check then returns 0 instead of dividing by
    // zero.
    return counted != 0 ? std::sqrt(energy / static_cast<double>(counted)) : 0;
}

// The narrower of the two shapes decides which side is filled. A 1080x2340 picture in 1920x1080
// has ratio 0.46 against 1.78, so the height stays 1080 and the width becomes 498. The left edge
// (1920 - 498) / 2 = 711 is rounded down to 710, giving {710, 0, 498, 1080}.
Placement placement(int pw, int ph, int dw, int dh) {
    const float sa = static_cast<float>(pw) / static_cast<float>(ph);
    const float da = static_cast<float>(dw) / static_cast<float>(dh);
    int fw = dw;
    int fh = dh;
    if (sa > da) {
        fh = static_cast<int>(static_cast<float>(dw) / sa + 0.5f);
    } else {
        fw = static_cast<int>(static_cast<float>(dh) * sa + 0.5f);
    }
    // NV12 keeps one chroma pair for each 2x2 block of pixels, so sizes and offsets have to be
    // even.
    fw &= ~1;
    fh &= ~1;
    return {((dw - fw) / 2) & ~1, ((dh - fh) / 2) & ~1, fw, fh};
}

int castIndex(const std::uint8_t* nv12, int width, int height) {
    const Placement at = placement(kClipWidth, kClipHeight, width, height);
    // The pointer moves to the placed picture's first luma byte, while the stride stays the full
    // width because rows still lie that far apart.
    return media::testing::readFrameIndex(nv12 + static_cast<std::size_t>(at.y) * width + at.x,
                                          at.width, at.height, width);
}

bool isPlaceholder(const std::uint8_t* nv12, int width, int height) {
    // The middle of the picture is the grey of the placeholder (BT.601
    // video range: 16 + 219 * 90 / 255).
    const int y = nv12[static_cast<std::size_t>(height / 2) * width + width / 2];
    // Both tests are needed, as a cast picture could have a similar grey in its middle. With grey
    // 90 the integer sum is 16 + 77 = 93, so luma 87 to 99 passes.
    return media::testing::readFrameIndex(nv12, width, height, width) < 0 &&
           std::abs(y - (16 + 219 * kPlaceholderGrey / 255)) <= 6;
}

int nodesListed(const char* name) {
    const std::string nodes = PipeWireSession::run("pw-cli ls Node");
    // The quotes belong to the search, so that "morvane_camera" does not also match inside
    // "morvane_camera_node".
    const std::string quoted = std::string("\"") + name + "\"";
    int count = 0;
    for (std::size_t at = nodes.find(quoted); at != std::string::npos;
         at = nodes.find(quoted, at + 1)) {
        ++count;
    }
    return count;
}

int takeThreePictures() {
    // A camera that is listed but sends nothing does not hang the test: timeout ends the client
    // after 30 s with a non-zero code.
    int exitCode = -1;
    PipeWireSession::run(
        "timeout 30 gst-launch-1.0 -q pipewiresrc target-object=morvane_camera "
        "num-buffers=3 ! video/x-raw ! fakesink",
        &exitCode);
    return exitCode;
}

bool MicrophoneRecording::start(const QString& path) {
    process.start(QStringLiteral("parec"), {"--device=morvane_microphone", "--format=s16le",
                                            "--rate=48000", "--channels=2", "--raw", path});
    return process.waitForStarted(5000);
}

void MicrophoneRecording::stop() {
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    // Waiting for the exit lets parec finish the file before readPcm opens it.
    process.waitForFinished(5000);
}

bool DeviceRenames::load(const Sandbox& sandbox, std::string* why) {
    // The environment is changed before the libraries load, so that anything they read from it on
    // loading is the sandbox's. The change affects the whole test process.
    sandbox.applyToThisProcess();
    void* camera =
        ::dlopen((sandbox.appFolder() + QStringLiteral("/libMorvane.so")).toLocal8Bit().constData(),
                 RTLD_NOW | RTLD_LOCAL);
    if (camera == nullptr) {
        *why = ::dlerror();
        return false;
    }
    void* microphone = ::dlopen(
        (sandbox.appFolder() + QStringLiteral("/libMorvaneMic.so")).toLocal8Bit().constData(),
        RTLD_NOW | RTLD_LOCAL);
    if (microphone == nullptr) {
        *why = ::dlerror();
        return false;
    }
    // The library handles are never closed, which keeps both function pointers valid after this
    // method returns.
    setFriendlyName =
        reinterpret_cast<std::uint32_t (*)(const char16_t*)>(::dlsym(camera, "SetFriendlyName"));
    setDeviceName =
        reinterpret_cast<int (*)(const wchar_t*)>(::dlsym(microphone, "setTeskarmicDeviceName"));
    if (setFriendlyName == nullptr || setDeviceName == nullptr) {
        *why = "the rename functions are not in the libraries";
        return false;
    }
    return true;
}

bool Program::prepare(const QString& runtimeFolder, const QByteArray& settings) {
    // The camera library with its 32-bit twin and registration tool.
    if (!sandbox.copyCameraLibraries()) {
        std::cerr << "cannot copy the camera libraries\n";
        return false;
    }
    registerTwinWhereItCannotRun();
    for (const char* companion : {"morvane_camera_node", "morvane_audio_host",
                                  "libmorvaneaudiodriver.so", "libMorvaneMic.so"}) {
        if (!sandbox.copyCompanion(QLatin1String(companion))) {
            std::cerr << "cannot copy " << companion << '\n';
            return false;
        }
    }
    // One flat grey makes the middle pixel that isPlaceholder samples independent of how the image
    // is scaled.
    QImage placeholder(360, 640, QImage::Format_RGB888);
    placeholder.fill(QColor(kPlaceholderGrey, kPlaceholderGrey, kPlaceholderGrey));
    placeholder.save(sandbox.appFolder() + QStringLiteral("/verImg.bmp"), "BMP");
    // Both ports are kept in members because start probes them and phoneArgs hands them to the
    // phone.
    videoPort = shell::testing::freeTcpPort();
    audioPort = shell::testing::freeTcpPort();
    const quint16 httpPort = shell::testing::freeTcpPort();
    if (!sandbox.writeAndroidReceiverConfig(videoPort, audioPort, httpPort)) {
        std::cerr << "cannot write the receiver configuration\n";
        return false;
    }
    QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
    QFile ini(sandbox.settingsPath());
    if (!ini.open(QIODevice::WriteOnly) || ini.write(settings) != settings.size()) {
        std::cerr << "cannot write the settings file\n";
        return false;
    }
    // Closing flushes the buffered settings to disk before the program is launched.
    ini.close();
    // These two variables lead PipeWire and PulseAudio clients to the sockets of the private
    // session instead of the desktop's own.
    sandbox.setEnvironmentValue(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), runtimeFolder);
    sandbox.setEnvironmentValue(QStringLiteral("PULSE_RUNTIME_PATH"),
                                runtimeFolder + QStringLiteral("/pulse"));
    return true;
}

// The run count goes up before the wait because it is passed to waitForLog: a second start waits
// with 2, so the first run's line is not enough. The two time limits follow each other, so a start
// may take 30 s plus listenMs.
bool Program::start(int listenMs) {
    ++runs;
    process = sandbox.launch();
    return sandbox.waitForLog(QStringLiteral("[shell/camera] camera library started"), runs,
                              30000) &&
           waitWhilePumping(
               [&] {
                   return shell::testing::tcpPortListening(videoPort) &&
                          shell::testing::tcpPortListening(audioPort);
               },
               listenMs);
}

bool Program::launch(const QString& runtimeFolder, bool cameraOn) {
    const QByteArray settings =
        QStringLiteral(
            "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=%1\nfps=30\n"
            "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
            "[CacheInfo]\nlastlanguage=0\nmicIndex=0\nspeakerVolume=100\nmicVolume=50\n"
            "noiseVolume=50\naudioSceneMode=0\n"
            "[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0001\n")
            .arg(cameraOn ? "true" : "false")
            .toUtf8();
    return prepare(runtimeFolder, settings) && start();
}

// A machine that cannot run 32-bit programs cannot run the twin's
// registration program: the twin is recorded as an earlier registration
// would have left it (the start-up only checks it).
void Program::registerTwinWhereItCannotRun() const {
    const QString twin =
        QDir::cleanPath(sandbox.appFolder() + QStringLiteral("/../bin32/libMorvane.so"));
    QProcess probe;
    probe.start(QFileInfo(twin).absolutePath() + QStringLiteral("/regsvr32"), {"/?"});
    // Being able to start is the whole test; the exit code is not looked at. Where the start
    // fails, the entries below are written by hand.
    if (probe.waitForStarted(5000)) {
        probe.waitForFinished(10000);
        return;
    }
    // The store is opened on the folders named in the sandbox's environment, so the entries land
    // in the registry the launched program gets.
    const QString registry = sandbox.environment().value(QStringLiteral("OZRA_REGISTRY_DIR"));
    const platform::RegistryStore store((registry + QStringLiteral("/user")).toStdString(),
                                        (registry + QStringLiteral("/machine")).toStdString());
    const std::string filter = media::kCameraFilterClsid;
    store.setValue(platform::RegistryHive::ClassesRoot, platform::RegistryView::View32,
                   "CLSID\\" + filter + "\\InprocServer32", "",
                   platform::RegistryValue::string(twin.toStdString()));
    store.createKey(platform::RegistryHive::ClassesRoot, platform::RegistryView::View32,
                    "CLSID\\" + std::string(media::kVideoInputCategory) + "\\Instance\\" + filter);
}

QStringList Program::phoneArgs() const {
    return {Sandbox::buildFolder() + QStringLiteral("/phone_sim.py"),
            "--video-port",
            QString::number(videoPort),
            "--audio-port",
            QString::number(audioPort),
            "--width",
            QString::number(kClipWidth),
            "--height",
            QString::number(kClipHeight),
            "--fps",
            QString::number(kPhoneFps)};
}

QJsonObject Program::cast(const QStringList& media) {
    QProcess sim;
    sim.start(QStringLiteral("python3"), phoneArgs() + QStringList{"--hold-ms", "1000"} + media);
    // The state changes only as Qt events are handled, hence the pumping wait.
    if (!waitWhilePumping([&] { return sim.state() == QProcess::NotRunning; }, 60000)) {
        sim.kill();
        sim.waitForFinished(5000);
        return {};
    }
    // Trimming removes the final newline, without which the last piece would be empty. Output with
    // no JSON object on its last line gives an empty object.
    return QJsonDocument::fromJson(sim.readAllStandardOutput().trimmed().split('\n').last())
        .object();
}

QSize Program::cameraSize() const {
    // Two wordings match, such as: camera node "Morvane" published 1920x1080, and: camera node
    // offers 1920x1080.
    static const QRegularExpression offer(
        QStringLiteral("camera node (?:\"[^\"]*\" published|offers) (\\d+)x(\\d+)"));
    QSize size;
    auto it = offer.globalMatch(sandbox.log());
    while (it.hasNext()) {
        const auto m = it.next();
        // Later matches overwrite earlier ones, so the newest offer wins. With no match the size
        // stays invalid, which callers can test with isValid.
        size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return size;
}

qint64 Program::hostPid(const QString& label) const {
    // The label becomes part of the pattern, so regular expression characters in it would be read
    // as such. The last match wins, which is how a test sees a restarted host's new pid; 0 means
    // no start was logged.
    const QRegularExpression started(label + QStringLiteral(" host started, pid (\\d+)"));
    qint64 pid = 0;
    auto it = started.globalMatch(sandbox.log());
    while (it.hasNext()) {
        pid = it.next().captured(1).toLongLong();
    }
    return pid;
}

void Program::printLogIfFailed() {
    if (::testing::Test::HasFailure()) {
        // The program is ended first, so the log no longer grows while it is printed.
        sandbox.killAll();
        std::cout << "program log:\n" << sandbox.log().toStdString() << '\n';
    }
}

// Set onPicture before calling this, since calling an empty std::function throws. Call it once per
// client: another call would connect a second handler.
void CameraClient::start(int w, int h, int count) {
    width = w;
    height = h;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
        pending += process.readAllStandardOutput();
        // NV12 takes one and a half bytes a pixel: 1920x1080 needs 3110400 bytes.
        const qsizetype bytes = qsizetype{width} * height * 3 / 2;
        // Pipe reads do not follow picture borders. A read may hold part of a picture, which waits
        // in pending, or several, which the loop hands out in order.
        while (pending.size() >= bytes) {
            onPicture(reinterpret_cast<const std::uint8_t*>(pending.constData()));
            ++pictures;
            // The bytes are removed after the callback, so its pointer is good only during that
            // call and a picture to be kept must be copied.
            pending.remove(0, bytes);
        }
    });
    process.start(QStringLiteral("gst-launch-1.0"),
                  {"-q", "pipewiresrc", "target-object=morvane_camera",
                   QStringLiteral("num-buffers=%1").arg(count), "!",
                   QStringLiteral("video/x-raw,format=NV12,width=%1,height=%2").arg(w).arg(h), "!",
                   "fdsink", "fd=1"});
}

// A failed ASSERT here makes GoogleTest skip the test body, yet TearDown still runs, so it must
// cope with a program that was never launched.
void SessionTest::SetUp() {
    shell::testing::ensureCoreApplication();
    const QString bin = Sandbox::buildFolder();
    for (const char* needed : {"libMorvane.so", "morvane_camera_node", "morvane_audio_host",
                               "libmorvaneaudiodriver.so", "libMorvaneMic.so", "phone_sim.py"}) {
        ASSERT_TRUE(QFile::exists(bin + QLatin1Char('/') + QLatin1String(needed)))
            << needed << " is not built";
    }
    ASSERT_TRUE(session_.start()) << session_.why();
    runtime_ = QString::fromStdString(session_.runtimeFolder());
}

}  // namespace desktopdevices
