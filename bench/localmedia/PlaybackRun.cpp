/*
 * Plays one media file in-process and reports what it cost, and measures the CPU time of shell
 * commands. playToEnd sets up Qt, SDL audio, the frame buffers, a hub and a notifier, then pumps
 * the event loop until the hub signals the end or the time limit passes. Frames arrive through the
 * notifier's signal and are only swapped and counted. The hub and notifier are locals installed
 * globally, so both are uninstalled before the function returns.
 */
#include "bench/localmedia/PlaybackRun.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <sys/time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <SDL.h>

#include "localmedia/player/LocalPlaybackState.h"
#include "localmedia/player/LocalPlaybackValues.h"
#include "localmedia/player/VideoFileManager.h"
#include "media/audio/SpeakerLevels.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/FrameExchange.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "media/session/MediaNotifier.h"
#include "shell/hub/OzraIntermidate.h"

namespace localmedia::bench {

namespace {

// Whole seconds and microseconds are summed apart, then joined: 1.7 s user and 0.6 s system give 1
// + 1300000 / 1e6 = 2.3.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QApplication& application() {
    // QApplication keeps a reference to argc and uses argv for its whole life, so these must be
    // static.
    static int argc = 1;
    static char name[] = "localmedia-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Qt reads the platform name while the application is constructed, so it has to be set
        // first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    // An even count yields the upper middle value, not an average: {1, 2, 3, 4} gives index 2, so
    // 3.
    return values[values.size() / 2];
}

PlaybackFigures playToEnd(const std::string& path, double limitSeconds,
                          const std::function<void(double, double)>& everySecond) {
    application();
    static bool sdlReady = [] {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }();
    (void)sdlReady;
    media::allocateGlobalFrameBuffers();
    OzraIntermidate hub;
    setOzraHub(&hub);
    // The view exists for the geometry; it is made before the notifier is
    // installed, so the benchmark's consumer takes the frames instead.
    media::OzraScreenCastWidget view;
    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    std::atomic<int> published{0};
    // The direct connection runs this on whichever thread emits the signal, hence the atomic
    // counter and the guard around the swap.
    QObject::connect(
        &notifier, &media::MediaNotifier::renderAppleVideoSig, &notifier,
        [&](int, int) {
            media::FrameDataGuard guard;
            media::Nv12FrameExchange& exchange = media::frameExchange();
            std::swap(exchange.pendingBuffer, exchange.displayedBuffer);
            exchange.displayReady = true;
            published.fetch_add(1);
        },
        Qt::DirectConnection);
    bool ended = false;
    QObject::connect(&hub, &OzraIntermidate::autoPlayNextSig, &hub, [&] { ended = true; });

    media::SpeakerLevels speaker;
    speaker.outputAvailable.store(true);
    localPlaybackStartsCast.store(true);
    singleLoopPlayback.store(false);
    PlaybackFigures figures;
    {
        // The inner scope destroys the manager before the frame count is read and while the hub
        // and notifier are still installed.
        VideoFileManager manager(&view, speaker, media::SourcePcmHub::instance());
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        QElapsedTimer wall;
        wall.start();
        if (manager.startPlayback(path.c_str(), 0) != VideoFileManager::kPlaying) {
            std::fprintf(stderr, "cannot play %s\n", path.c_str());
        } else {
            qint64 nextReport = 1000;
            while (!ended && wall.elapsed() < static_cast<qint64>(limitSeconds * 1000)) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(5);
                if (everySecond && wall.elapsed() >= nextReport) {
                    // Steps from the previous mark, not from now, so delays don't accumulate;
                    // after a stall until 3200 ms, the marks 1000, 2000 and 3000 are reported on
                    // successive passes.
                    nextReport += 1000;
                    if (LocalPlaybackState* s = activeLocalPlayback.load()) {
                        everySecond(s->videoClock ? s->videoClock->get() : 0.0,
                                    s->audioClock ? s->audioClock->get() : 0.0);
                    }
                }
            }
            figures.wallSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
            figures.cpuSeconds = cpuSeconds(RUSAGE_SELF) - cpuBefore;
            // The drop counters are read before stopPlayback; with no active playback they stay 0.
            if (LocalPlaybackState* s = activeLocalPlayback.load()) {
                figures.earlyDrops = s->earlyDrops.load();
                figures.lateDrops = s->lateDrops.load();
            }
            manager.stopPlayback(-1, false, false);
        }
    }
    figures.ended = ended;
    figures.published = published.load();
    media::MediaNotifier::install(nullptr);
    setOzraHub(nullptr);
    return figures;
}

double runMeasured(const std::string& command, std::string* output) {
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromStdString(command)});
    // RUSAGE_CHILDREN covers only children already waited for, so the command must finish, without
    // a timeout, before the second reading.
    process.waitForFinished(-1);
    if (output != nullptr) {
        *output = process.readAll().toStdString();
    }
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

}  // namespace localmedia::bench
