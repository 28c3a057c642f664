#pragma once

// The program of the desktop-devices tests: the built ozracast in a
// sandbox beside a private PipeWire session, with the camera library, the
// microphone library, the audio driver and the node hosts, and a phone
// simulator that casts to it; a camera client reading NV12 pictures from
// the camera node with gst-launch-1.0 pipewiresrc.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>

#include "media/camera/CameraLibraryBinding.h"
#include "media/tests/support/FrameIndexPattern.h"
#include "platform/registry/RegistryStore.h"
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

inline bool runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Where the camera puts a picture of another shape: scaled to fit, centred
// on even positions, black around it.
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

inline Placement placement(int pw, int ph, int dw, int dh) {
    const float sa = static_cast<float>(pw) / static_cast<float>(ph);
    const float da = static_cast<float>(dw) / static_cast<float>(dh);
    int fw = dw;
    int fh = dh;
    if (sa > da) {
        fh = static_cast<int>(static_cast<float>(dw) / sa + 0.5f);
    } else {
        fw = static_cast<int>(static_cast<float>(dh) * sa + 0.5f);
    }
    fw &= ~1;
    fh &= ~1;
    return {((dw - fw) / 2) & ~1, ((dh - fh) / 2) & ~1, fw, fh};
}

// The program in a sandbox beside the session, with the camera library,
// the microphone library, the audio driver and the node hosts.
struct Program {
    Sandbox sandbox;
    QProcess* process = nullptr;
    quint16 videoPort = 0;
    quint16 audioPort = 0;

    bool launch(const QString& runtimeFolder, bool cameraOn) {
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
        QImage placeholder(360, 640, QImage::Format_RGB888);
        placeholder.fill(QColor(kPlaceholderGrey, kPlaceholderGrey, kPlaceholderGrey));
        placeholder.save(sandbox.appFolder() + QStringLiteral("/verImg.bmp"), "BMP");
        videoPort = shell::testing::freeTcpPort();
        audioPort = shell::testing::freeTcpPort();
        const quint16 httpPort = shell::testing::freeTcpPort();
        if (!sandbox.writeAndroidReceiverConfig(videoPort, audioPort, httpPort)) {
            std::cerr << "cannot write the receiver configuration\n";
            return false;
        }
        QDir().mkpath(sandbox.configHome() + QStringLiteral("/Morvane"));
        QFile ini(sandbox.settingsPath());
        if (!ini.open(QIODevice::WriteOnly)) {
            return false;
        }
        ini.write(QStringLiteral(
                      "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=%1\nfps=30\n"
                      "resolution=1080\ntipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
                      "[CacheInfo]\nlastlanguage=0\nmicIndex=0\nspeakerVolume=100\nmicVolume=50\n"
                      "noiseVolume=50\naudioSceneMode=0\n"
                      "[UserInfo]\nemail=e2e@example.test\nuserid=u-e2e\ntoken=tok-e2e-0001\n")
                      .arg(cameraOn ? "true" : "false")
                      .toUtf8());
        ini.close();
        sandbox.setEnvironmentValue(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), runtimeFolder);
        sandbox.setEnvironmentValue(QStringLiteral("PULSE_RUNTIME_PATH"),
                                    runtimeFolder + QStringLiteral("/pulse"));
        process = sandbox.launch();
        return sandbox.waitForLog(QStringLiteral("[shell/camera] camera library started"), 1,
                                  30000) &&
               waitWhilePumping(
                   [&] {
                       return shell::testing::tcpPortListening(videoPort) &&
                              shell::testing::tcpPortListening(audioPort);
                   },
                   15000);
    }

    // A machine that cannot run 32-bit programs cannot run the twin's
    // registration program: the twin is recorded as an earlier
    // registration would have left it (the start-up only checks it).
    void registerTwinWhereItCannotRun() const {
        const QString twin =
            QDir::cleanPath(sandbox.appFolder() + QStringLiteral("/../bin32/libMorvane.so"));
        QProcess probe;
        probe.start(QFileInfo(twin).absolutePath() + QStringLiteral("/regsvr32"), {"/?"});
        if (probe.waitForStarted(5000)) {
            probe.waitForFinished(10000);
            return;
        }
        const QString registry = sandbox.environment().value(QStringLiteral("OZRA_REGISTRY_DIR"));
        const platform::RegistryStore store((registry + QStringLiteral("/user")).toStdString(),
                                            (registry + QStringLiteral("/machine")).toStdString());
        const std::string filter = media::kCameraFilterClsid;
        store.setValue(platform::RegistryHive::ClassesRoot, platform::RegistryView::View32,
                       "CLSID\\" + filter + "\\InprocServer32", "",
                       platform::RegistryValue::string(twin.toStdString()));
        store.createKey(
            platform::RegistryHive::ClassesRoot, platform::RegistryView::View32,
            "CLSID\\" + std::string(media::kVideoInputCategory) + "\\Instance\\" + filter);
    }

    QJsonObject cast(const QStringList& media) {
        QProcess sim;
        const QString bin = Sandbox::buildFolder();
        sim.start(QStringLiteral("python3"),
                  QStringList{bin + QStringLiteral("/phone_sim.py"), "--video-port",
                              QString::number(videoPort), "--audio-port",
                              QString::number(audioPort), "--width", QString::number(kClipWidth),
                              "--height", QString::number(kClipHeight), "--fps",
                              QString::number(kPhoneFps), "--hold-ms", "1000"} +
                      media);
        if (!waitWhilePumping([&] { return sim.state() == QProcess::NotRunning; }, 60000)) {
            sim.kill();
            sim.waitForFinished(5000);
            return {};
        }
        return QJsonDocument::fromJson(sim.readAllStandardOutput().trimmed().split('\n').last())
            .object();
    }

    // The camera node host's picture size, from its last offer in the log.
    QSize cameraSize() const {
        static const QRegularExpression offer(
            QStringLiteral("camera node (?:\"[^\"]*\" published|offers) (\\d+)x(\\d+)"));
        QSize size;
        auto it = offer.globalMatch(sandbox.log());
        while (it.hasNext()) {
            const auto m = it.next();
            size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        }
        return size;
    }

    qint64 hostPid(const QString& label) const {
        const QRegularExpression started(label + QStringLiteral(" host started, pid (\\d+)"));
        qint64 pid = 0;
        auto it = started.globalMatch(sandbox.log());
        while (it.hasNext()) {
            pid = it.next().captured(1).toLongLong();
        }
        return pid;
    }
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

    void start(int w, int h, int count) {
        width = w;
        height = h;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            pending += process.readAllStandardOutput();
            const qsizetype bytes = qsizetype{width} * height * 3 / 2;
            while (pending.size() >= bytes) {
                onPicture(reinterpret_cast<const std::uint8_t*>(pending.constData()));
                ++pictures;
                pending.remove(0, bytes);
            }
        });
        process.start(QStringLiteral("gst-launch-1.0"),
                      {"-q", "pipewiresrc", "target-object=morvane_camera",
                       QStringLiteral("num-buffers=%1").arg(count), "!",
                       QStringLiteral("video/x-raw,format=NV12,width=%1,height=%2").arg(w).arg(h),
                       "!", "fdsink", "fd=1"});
    }
};

inline bool isPlaceholder(const std::uint8_t* nv12, int width, int height) {
    // The middle of the picture is the grey of the placeholder (BT.601
    // video range: 16 + 219 * 90 / 255).
    const int y = nv12[static_cast<std::size_t>(height / 2) * width + width / 2];
    return media::testing::readFrameIndex(nv12, width, height, width) < 0 &&
           std::abs(y - (16 + 219 * kPlaceholderGrey / 255)) <= 6;
}

}  // namespace desktopdevices
