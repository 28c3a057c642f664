/*
 * Builds the process-wide surroundings of a playback test in the constructor and takes them down
 * in the destructor. Qt messages go through captureMessage, which copies the text into one static
 * list while logSink is set and then passes the message on to the handler installed before. The
 * sink, the handler, the hub and the notifier are process-wide, so one harness at a time can be
 * alive. waitFor runs the event loop, so queued work reaches the waiting thread.
 */
#include "localmedia/tests/support/PlaybackHarness.h"

#include <cstdlib>

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <SDL.h>

#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/FrameExchange.h"
#include "media/session/MediaNotifier.h"
#include "shell/hub/OzraIntermidate.h"

namespace localmedia::testing {

namespace {

std::mutex logMutex;
std::vector<QString>* logSink = nullptr;  // guarded by logMutex
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    {
        // Held only for the copy, so a slow previous handler does not block other threads that log
        // or read the lines.
        std::lock_guard<std::mutex> lock(logMutex);
        if (logSink != nullptr) {
            logSink->push_back(text);
        }
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, text);
    }
}

// Callers hold logMutex. The list outlives each harness, which is why the constructor empties it.
std::vector<QString>& capturedLines() {
    static std::vector<QString> lines;
    return lines;
}

}  // namespace

void ensureApplication() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps referring to argc and argv for its whole life, so they must be
        // static.
        static int argc = 1;
        static char name[] = "localmedia-test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

bool waitFor(const std::function<bool()>& condition, int boundMs) {
    QDeadlineTimer deadline(boundMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            // One last check, since the condition may have become true after the loop tested it.
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

PlaybackHarness::PlaybackHarness(const std::string& speakerFile) {
    ensureApplication();
    {
        std::lock_guard<std::mutex> lock(logMutex);
        capturedLines().clear();
        logSink = &capturedLines();
    }
    previousHandler = qInstallMessageHandler(captureMessage);
    // SDL picks its audio driver when the subsystem starts, so it is stopped first and started
    // again after the environment is set.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (speakerFile.empty()) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    } else {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", speakerFile.c_str(), 1);
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    hub_ = new OzraIntermidate();
    setOzraHub(hub_);
    media::allocateGlobalFrameBuffers();
    notifier_ = std::make_unique<media::MediaNotifier>();
    media::MediaNotifier::install(notifier_.get());
    castView_ = new media::OzraScreenCastWidget();
    castView_->resize(320, 240);
}

PlaybackHarness::~PlaybackHarness() {
    delete castView_;
    // Uninstalled before it is destroyed, so the global pointer never refers to a dead notifier;
    // the hub follows the same order.
    media::MediaNotifier::install(nullptr);
    notifier_.reset();
    setOzraHub(nullptr);
    delete hub_;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    qInstallMessageHandler(previousHandler);
    std::lock_guard<std::mutex> lock(logMutex);
    logSink = nullptr;
}

std::vector<QString> PlaybackHarness::logLines() const {
    std::lock_guard<std::mutex> lock(logMutex);
    return capturedLines();
}

bool PlaybackHarness::logContains(const QString& text) const {
    std::lock_guard<std::mutex> lock(logMutex);
    for (const QString& line : capturedLines()) {
        if (line.contains(text)) {
            return true;
        }
    }
    return false;
}

void PlaybackHarness::clearLog() {
    std::lock_guard<std::mutex> lock(logMutex);
    capturedLines().clear();
}

}  // namespace localmedia::testing
