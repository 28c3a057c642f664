// Start-click to publishing: the program's main window plays a local clip
// in the preview, and the title-bar menu's push entry is triggered (the
// push dialog answered at once by a script); the figure runs until nginx
// announces the publish on its on_publish hook. Peer: the ffmpeg program
// sending the same clip ("-re -c copy -f flv") to the same server, from its
// launch until the same announcement. Median of interleaved rounds; each of
// our rounds ends with the live button's confirmed stop.
//
//   bench_preview_push_start [rounds]     (from the folder of the program)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "bench/support/Interleaved.h"
#include "livestream/publisher/tests/support/PublishTestSupport.h"
#include "localmedia/player/LocalMediaOutputGeometry.h"
#include "localmedia/playlist/LocalPlaylist.h"
#include "localmedia/tests/support/ClipMaker.h"
#include "media/mic/WasapiLoopbackCapture.h"
#include "platform/audio/ScriptedAudioBackend.h"
#include "platform/secret/SecretStore.h"
#include "preview/cameraWidget.h"
#include "preview/push/PushPrompts.h"
#include "receivers/castsource/CastSession.h"
#include "shell/AppConfig.h"
#include "shell/CameraBindingStarter.h"
#include "shell/MainWindow.h"
#include "shell/hub/OzraIntermidate.h"

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock does not follow changes of the wall clock, so a time correction during a round
// cannot bend its figure.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The push dialog answered at once with the round's stream name.
class ScriptedPrompts : public preview::PushPrompts {
public:
    // Reads both fields at the moment of the call, so a round has to set streamName before it
    // triggers the push action. Returning at once also keeps a person's reaction time out of the
    // figure.
    preview::PushEndpointAnswer askEndpoint(QWidget*) override {
        return {true, serverUrl, streamName};
    }
    // Printed instead of shown, because a modal box would hold the round up with nobody there to
    // close it.
    void warn(QWidget*, const QString& text) override {
        std::fprintf(stderr, "push warning: %s\n", text.toLocal8Bit().constData());
    }
    // The answer is yes without asking, so one click on the live button is enough to stop a push.
    bool confirmStop(QWidget*) override { return true; }

    // Set once before the prompts are installed; streamName changes with each of our rounds.
    QString serverUrl;
    QString streamName;
};

// Runs the event loop until `condition` holds; false after `boundMs`.
template <typename Condition>
bool runUntil(Condition condition, int boundMs) {
    // The condition is tested before the deadline, so one that already holds gives true even with
    // a bound of 0. processEvents returns as soon as nothing is pending, so the loop polls without
    // sleeping and notices a change quickly.
    QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is no number reads as 0 and is raised to 1, as are negative values, so the medians
    // have at least one round to work on.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    // The environment is set before QApplication exists, so Qt and everything started later sees
    // it. The process id keeps runs apart: process 4242 uses the namespace pvbench4242.
    setenv("OZRA_IPC_NAMESPACE", ("pvbench" + std::to_string(::getpid())).c_str(), 1);
    setenv("OZRA_REGISTRY_DIR", (dir.path() + "/registry").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (dir.path() + "/data").toLocal8Bit().constData(), 1);
    // SDL's disk driver as the speaker: the clip's sound is played (and so
    // captured for the push) in real time.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir.path() + "/speaker.raw").toLocal8Bit().constData(), 1);
    setenv("SDL_DISKAUDIODELAY", "10", 1);
    // An outside choice of platform is kept, so the bench can also run on a real display.
    // QApplication picks its platform plugin when it is constructed, so this cannot come later.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Changed before MainWindow is built, so the window does not come up with the default
    // settings.
    shell::appConfig().discoveryEnabled = false;
    shell::appConfig().androidVideoPort = 0;
    shell::appConfig().androidAudioPort = 0;
    shell::appConfig().discoveryHttpPort = 0;

    // The preview opens the clip once, before the first round, and the peer's rounds take up
    // playing time too. With the default 7 rounds, 180 s leaves about 25 s for each pair.
    localmedia::testing::ClipRecipe recipe;
    recipe.width = 640;
    recipe.height = 360;
    recipe.seconds = 180;
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    if (!localmedia::testing::makeClip(recipe, clip.toStdString())) {
        std::fprintf(stderr, "cannot make the clip\n");
        return 1;
    }
    // The receiver is created first because the server needs its port for the on_publish hook.
    livestream::testing::HttpNoticeReceiver notices;
    livestream::testing::NginxRtmpServer server(dir.path().toStdString() + "/nginx",
                                                notices.port());
    if (!server.start()) {
        std::fprintf(stderr, "nginx did not start: %s\n", server.errorLog().c_str());
        return 1;
    }

    QDir().mkpath(dir.filePath(QStringLiteral("Morvane")));
    QFile ini(dir.filePath(QStringLiteral("Morvane/morvane.ini")));
    if (!ini.open(QIODevice::WriteOnly)) {
        return 1;
    }
    ini.write(
        "[FormatInfo]\nvcamName=Morvane\nvcamDefaultStatus=true\nfps=30\nresolution=1080\n"
        "tipWhenClose=false\npinTopCkbx=false\nwifiCast=720P\n"
        "[CacheInfo]\nspeakerVolume=100\nmicIndex=-1\nmicVolume=100\nnoiseVolume=0\n");
    // Closing flushes the buffered text, so the settings are complete on disk before the window is
    // given their path.
    ini.close();
    platform::SecretStore secrets(
        dir.filePath(QStringLiteral("keys/protected-store.key")).toStdString());
    shell::CameraBindingStarter camera;
    shell::MainWindowServices services{camera, secrets,
                                       dir.filePath(QStringLiteral("Morvane/morvane.ini")),
                                       QCoreApplication::applicationDirPath()};
    // No microphone: the scripted platform and no library.
    services.audioDevices = [&dir] {
        // One scripted backend serves both the lister and the capture, so they see the same
        // devices. The lambdas share its ownership, which keeps it alive after this function
        // returns.
        shell::AudioDeviceSettings::Dependencies deps;
        auto backend = std::make_shared<platform::audio::ScriptedAudioBackend>();
        deps.lister = shell::makePlatformCaptureEndpointLister(backend);
        const std::string library = dir.filePath(QStringLiteral("no-mic/Mic.so")).toStdString();
        deps.makeController = [backend, library](QObject* parent) {
            return new media::WasapiLoopbackCapture(parent, library, backend);
        };
        return deps;
    };
    ScriptedPrompts prompts;
    prompts.serverUrl = QString::fromStdString(server.url());
    // Only the address is handed over, so prompts has to outlive the installation; it is taken out
    // again at the end of main.
    preview::installPushPrompts(&prompts);
    auto window = std::make_unique<shell::MainWindow>(services);
    if (!window->startCameraLibraryAndUpdateCheck()) {
        std::fprintf(stderr, "the camera library did not start\n");
        return 1;
    }
    // The entry goes into the playlist before the signal asks for playback, so there is a clip to
    // play.
    localmedia::localPlaylist().push_back({180, clip, QPixmap()});
    emit ozraHub()->startPlayTatalVideoSig();
    // The window may not exist yet, hence the null test first. Visible window, local media as
    // current source and valid output geometry must hold together, so that no round starts on a
    // preview that is still coming up.
    if (!runUntil(
            [] {
                return previewWindow() != nullptr && previewWindow()->isVisible() &&
                       receivers::currentCastSource.load() ==
                           receivers::CastSourceKind::LocalMedia &&
                       localmedia::readLocalMediaOutputGeometry().valid;
            },
            60000)) {
        std::fprintf(stderr, "the clip did not play\n");
        return 1;
    }

    int streamNumber = 0;
    // The closing ampersand ends the name: without it, "name=p1" would also be found in a notice
    // for p10. The zero timeout only looks at what has arrived, while runUntil keeps the GUI's
    // events going for up to 30 s.
    const auto announced = [&](const std::string& name) {
        return runUntil([&] { return notices.waitForBody("name=" + name + "&", 0); }, 30000);
    };
    bench::Contender ours{"preview push", nullptr, {}};
    bench::Contender peer{"ffmpeg -re -c copy", nullptr, {}};
    // The figure is taken as soon as the announcement is seen; the steps after it only bring the
    // preview back to its idle state. Both contenders draw names from one counter, so a notice
    // from an earlier round cannot end this one.
    ours.round = [&] {
        const std::string name = "p" + std::to_string(++streamNumber);
        prompts.streamName = QString::fromStdString(name);
        cameraWidget* preview = previewWindow();
        const auto start = Clock::now();
        preview->action("streamPushAction")->trigger();
        if (!announced(name)) {
            std::fprintf(stderr, "no on_publish for %s (state %d)\n", name.c_str(),
                         preview->publisherState());
            std::exit(1);
        }
        const double ms = msSince(start);
        // The click waits for state 2, and the round ends only at state 0, so the next round
        // begins with the previous push fully over.
        if (!runUntil([&] { return preview->publisherState() == 2; }, 30000)) {
            std::exit(1);
        }
        preview->liveButton()->click();
        if (!runUntil([&] { return preview->publisherState() == 0; }, 30000)) {
            std::exit(1);
        }
        return ms;
    };
    // Waiting through announced also keeps the event loop running here, so the preview goes on
    // playing during the peer's round. The time includes the launch of the process.
    peer.round = [&] {
        const std::string name = "p" + std::to_string(++streamNumber);
        QProcess process;
        const auto start = Clock::now();
        process.start(QStringLiteral("ffmpeg"),
                      {"-v", "error", "-re", "-i", clip, "-c", "copy", "-f", "flv",
                       QString::fromStdString(server.url() + "/" + name)});
        if (!announced(name)) {
            std::fprintf(stderr, "no on_publish for the peer's %s\n", name.c_str());
            std::exit(1);
        }
        const double ms = msSince(start);
        process.terminate();
        // Waits without a limit, so no ffmpeg is still sending when the next round begins.
        process.waitForFinished(-1);
        return ms;
    };
    bench::runInterleaved({&ours, &peer}, rounds);
    bench::printRatio("start-click to publishing (local clip, local nginx)", ours.median(),
                      peer.name, peer.median(), "ms");
    previewWindow()->onConfirm();
    // The prompts are withdrawn while the object still exists, and the window is destroyed before
    // the application object it depends on.
    preview::installPushPrompts(nullptr);
    window.reset();
    return 0;
}
